// The localisation table and lookups.
#include "game/settings/localizer.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "game/settings/csv_reader.h"
#include "game/settings/settings_manager.h"

namespace game {

engine::Event<> Localizer::LanguageChangedEvent;
// Unset means the table has not been read yet, which is what EnsureLoaded tests. After a failed
// read it holds an empty map per language, so the read is not repeated.
std::optional<std::map<SupportedLanguage, Localizer::Dictionary>> Localizer::languages;
// Points into languages, so whatever replaces or clears that map must set this again: EnsureLoaded
// follows LoadLanguageFiles with LoadLanguageInternal, and Reset clears both.
const Localizer::Dictionary* Localizer::currentLanguageDictionary = nullptr;
SupportedLanguage Localizer::currentLanguage = SupportedLanguage::none;
bool Localizer::languageLoaded = false;

std::string SupportedLanguageExtensions::DisplayName(SupportedLanguage sl) {
    switch (sl) {
        case SupportedLanguage::English: return "English";
        case SupportedLanguage::Spanish: return "Español";
        case SupportedLanguage::BrazilianPortuguese: return "Português Brasileiro";
        case SupportedLanguage::Japanese: return "日本語";
        case SupportedLanguage::Australian: return "Australian";
        case SupportedLanguage::UWU: return "UWU";
        default: return "";
    }
}

namespace {

bool IsRealLanguage(SupportedLanguage sl) {
    for (SupportedLanguage l : ALL_SUPPORTED_LANGUAGES)
        if (l == sl) return true;
    return false;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Where the shipped table lives when nobody registered it: $OVERPAINT_ASSET_DIR, then an
// "assets" folder beside the program or in one of its parent folders (a build tree), then
// one under the working directory.
std::filesystem::path FindDefaultTable() {
    namespace fs = std::filesystem;
    // With an error code the checks do not throw; a path that cannot be examined counts as not
    // found.
    std::error_code ec;
    if (const char* dir = std::getenv("OVERPAINT_ASSET_DIR"); dir && *dir) {
        fs::path p = fs::path(dir) / Localizer::TABLE_FILE;
        if (fs::exists(p, ec)) return p;
    }
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            fs::path p = dir / "assets" / Localizer::TABLE_FILE;
            if (fs::exists(p, ec)) return p;
            // The parent of the root is the root itself, so without this stop the walk up would
            // never end.
            if (dir == dir.root_path()) break;
        }
    }
    fs::path p = fs::current_path(ec) / "assets" / Localizer::TABLE_FILE;
    if (fs::exists(p, ec)) return p;
    return {};
}

}  // namespace

// The file is opened inside the loader, which keeps its own copy of the path and returns null when
// the file cannot be opened.
void Localizer::RegisterTableFile(const std::filesystem::path& csv) {
    engine::Resources::Register(RESOURCE_NAME, [csv]() -> engine::AssetPtr {
        auto text = ReadFile(csv);
        if (!text) {
            engine::Log::Error("Localization table could not be read: " + csv.string());
            return nullptr;
        }
        return std::make_shared<LocalizationTableText>(std::move(*text));
    });
}

// Works on bytes: each curly quote is three bytes of UTF-8, hence the comparison of three and the
// skip of two beyond the loop's own step. The four characters a, backslash, n, b become a, line
// break, b; a backslash before anything else is copied.
std::string Localizer::DoReplacements(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '\\' && i + 1 < input.size() && input[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else if (input.substr(i, 3) == "\xE2\x80\x98" || input.substr(i, 3) == "\xE2\x80\x99") {
            out.push_back('\'');
            i += 2;
        } else {
            out.push_back(input[i]);
        }
    }
    return out;
}

void Localizer::LoadLanguageFiles() {
    std::map<SupportedLanguage, Dictionary> maps;
    // Gives every language an entry even when no table is found, so that at() in
    // LoadLanguageInternal does not throw for a real language.
    for (SupportedLanguage l : ALL_SUPPORTED_LANGUAGES) maps[l];
    if (!engine::Resources::Has(RESOURCE_NAME)) {
        std::filesystem::path found = FindDefaultTable();
        if (!found.empty()) RegisterTableFile(found);
    }
    auto table = engine::Resources::Load<LocalizationTableText>(RESOURCE_NAME);
    if (!table) {
        engine::Log::Error("Localization table not found: every text will be empty");
    } else {
        for (const CsvReader::Row& row : CsvReader::Parse(table->text)) {
            const std::string& key = row[0];
            if (row.size() < 7) {
                engine::Log::Warning("Localization row has fewer than seven cells, missing languages use English: " + key);
            }
            std::string english = row.size() > 1 ? DoReplacements(row[1]) : std::string();
            // Column n belongs to entry n - 1 of ALL_SUPPORTED_LANGUAGES, so the two orders must
            // agree. A row of three cells, k, a, b, gives a and b to the first two languages and a
            // to the other four. A cell that is present but empty stays empty, and a repeated key
            // takes the later row.
            for (size_t n = 1; n <= 6; ++n) {
                SupportedLanguage lang = ALL_SUPPORTED_LANGUAGES[n - 1];
                maps[lang][key] = n < row.size() ? DoReplacements(row[n]) : english;
            }
        }
    }
    languages = std::move(maps);
    languageLoaded = true;
}

void Localizer::LoadLanguageInternal(SupportedLanguage sl) {
    if (!IsRealLanguage(sl)) {
        engine::Log::Warning("Unknown language, English is used: " + std::to_string(static_cast<int>(sl)));
        sl = SupportedLanguage::English;
    }
    currentLanguage = sl;
    currentLanguageDictionary = languages ? &languages->at(sl) : nullptr;
    // Raised last, because listeners read the language and texts just set. On the first load the
    // table is already filled by then, so a listener's call to EnsureLoaded returns at once.
    LanguageChangedEvent.Invoke();
}

void Localizer::EnsureLoaded() {
    if (!languages) {
        LoadLanguageFiles();
        LoadLanguageInternal(SettingsManager::CurrentLanguage());
    }
}

void Localizer::LoadLanguage(SupportedLanguage sl) {
    EnsureLoaded();
    if (!IsRealLanguage(sl)) {
        engine::Log::Warning("Unknown language, English is used: " + std::to_string(static_cast<int>(sl)));
        sl = SupportedLanguage::English;
    }
    // Compared after the fallback, so an unknown value while English is current changes nothing
    // and raises no event.
    if (sl == currentLanguage) return;
    SettingsManager::SetCurrentLanguage(sl);
    LoadLanguageInternal(sl);
}

std::string Localizer::GetText(std::string_view key) {
    if (!languageLoaded) EnsureLoaded();
    if (currentLanguageDictionary) {
        auto it = currentLanguageDictionary->find(std::string(key));
        if (it != currentLanguageDictionary->end()) return it->second;
    }
    engine::Log::Error("Key not found in language dictionary: " + std::string(key));
    return "";
}

std::string Localizer::GetText(std::string_view key, std::string_view value) {
    std::string text = GetText(key);
    // The search resumes behind the inserted value, so a value that itself contains {0} is not
    // replaced again, which would go on forever. {0}/{0} with 7 becomes 7/{0}, then 7/7.
    for (size_t pos = 0; (pos = text.find("{0}", pos)) != std::string::npos; pos += value.size())
        text.replace(pos, 3, value);
    return text;
}

const Localizer::Dictionary* Localizer::LanguageDictionary(SupportedLanguage sl) {
    if (!languages) return nullptr;
    auto it = languages->find(sl);
    return it == languages->end() ? nullptr : &it->second;
}

std::shared_ptr<engine::Font> Localizer::CurrentLangFont() {
    // The first load also sets currentLanguage, which is none until then, so it has to come before
    // the font is chosen.
    EnsureLoaded();
    return FontLocalizationSettings::Instance()->LangFont(currentLanguage);
}

engine::FontMaterialPtr Localizer::CurrentLangFontMaterial(FontOutlineType type) {
    EnsureLoaded();
    return FontLocalizationSettings::Instance()->LanguageFontMaterial(currentLanguage, type);
}

// Listeners stay subscribed to LanguageChangedEvent, and the next lookup loads the table again.
void Localizer::Reset() {
    languages.reset();
    currentLanguageDictionary = nullptr;
    currentLanguage = SupportedLanguage::none;
    languageLoaded = false;
}

}  // namespace game
