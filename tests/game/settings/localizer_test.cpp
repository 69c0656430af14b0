// The localisation table, lookups, language switching, fonts per language, and the
// localising components; plus the shipped table itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/resources.h"
#include "engine/ui/ui_factory.h"
#include "game/settings/csv_reader.h"
#include "game/settings/font_localizer.h"
#include "game/settings/localizer.h"
#include "game/settings/settings_manager.h"
#include "game/settings/sprite_localizer.h"
#include "game/settings/text_field_localizer.h"
#include "game/settings/ui_sprite_localizer.h"

using namespace game;
using engine::LogLevel;

// Rows keep their own length: the parser neither pads short rows nor trims long ones, so row "b"
// has three cells under a two-cell heading. Filling gaps is left to the code that reads the table.
TEST(CsvReader, QuotedCellsCommasLineBreaksAndQuotes) {
    // The input mixes all three row endings, \r\n, \n and a lone \r, and starts with a UTF-8
    // byte-order mark. The mark has to be dropped, or the first heading would no longer equal
    // "key".
    std::string text =
        "\xEF\xBB\xBFkey,English\r\n"
        "a,\"one, two\"\n"
        "\n"
        "b,\"line one\nline two\",\"say \"\"hi\"\"\"\r"
        "c,,last\n"
        "d,\"never closed, \n still here";
    auto rows = CsvReader::Parse(text);
    // The blank line after row "a" yields no row, which makes five and not six. This is an ASSERT
    // because the checks below index up to rows[4].
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (CsvReader::Row{"key", "English"}));
    EXPECT_EQ(rows[1], (CsvReader::Row{"a", "one, two"}));
    // Inside quotes a line break is data and a doubled quote stands for one quote, so this single
    // row spans two lines of the input.
    EXPECT_EQ(rows[2], (CsvReader::Row{"b", "line one\nline two", "say \"hi\""}));
    EXPECT_EQ(rows[3], (CsvReader::Row{"c", "", "last"}));
    // A quote that is never closed takes the rest of the text, comma and line break included,
    // instead of dropping the row.
    EXPECT_EQ(rows[4], (CsvReader::Row{"d", "never closed, \n still here"}));
    EXPECT_TRUE(CsvReader::Parse("").empty());
}

TEST(Localizer, DoReplacements) {
    // The input holds a backslash followed by the letter n, as a table cell would, and the pair
    // turns into one real line break.
    EXPECT_EQ(Localizer::DoReplacements("two\\nlines"), "two\nlines");
    // The UTF-8 bytes are the curly quotes U+2019 and U+2018; both become the plain ASCII
    // apostrophe.
    EXPECT_EQ(Localizer::DoReplacements("it\xE2\x80\x99s \xE2\x80\x98quoted\xE2\x80\x99"), "it's 'quoted'");
    // Only the \n pair is an escape. Double quotes, \t and a backslash at the very end, with no
    // character after it, come through unchanged.
    EXPECT_EQ(Localizer::DoReplacements("\"kept\" \\t \\"), "\"kept\" \\t \\");
}

TEST(Localizer, DisplayNames) {
    struct Case { SupportedLanguage l; const char* name; };
    // The last case casts a number that no language has, so the lookup must cope with values
    // outside the enumerators as it does with none.
    for (Case c : {Case{SupportedLanguage::English, "English"}, Case{SupportedLanguage::Spanish, "Español"},
                   Case{SupportedLanguage::BrazilianPortuguese, "Português Brasileiro"},
                   Case{SupportedLanguage::Japanese, "日本語"}, Case{SupportedLanguage::Australian, "Australian"},
                   Case{SupportedLanguage::UWU, "UWU"}, Case{SupportedLanguage::none, ""},
                   Case{static_cast<SupportedLanguage>(42), ""}})
        EXPECT_EQ(SupportedLanguageExtensions::DisplayName(c.l), c.name);
}

namespace {

// Each row is there for a rule: "upload" has a quoted comma in its Australian cell, "two_lines"
// holds backslash-n pairs rather than line breaks, "dup" occurs twice, and "short" stops after
// Spanish. Column order matters, since the texts are matched to the languages by position.
const char* TABLE =
    "key,English,Spanish,BrazilianPortuguese,Japanese,Australian,UWU\n"
    "upload,Upload?,¿Subir?,Enviar?,アップロード？,\"Upload, mate?\",Upwoad?\n"
    "two_lines,one\\ntwo,uno\\ndos,um\\ndois,一\\n二,one\\ntwo,one\\ntwo\n"
    "dup,first,primero,primeiro,最初,first,fiwst\n"
    "dup,second,segundo,segundo,二番目,second,second\n"
    "short,Only English,Solo\n"
    "sign_text,Exit,Salida,Saída,出口,Way out,Exit owo\n";

// Gives each test a new engine, in-memory preferences and the small table above in place of the
// shipped one. No language is loaded in SetUp, so a test can still choose the stored language or
// start a log capture before its first lookup triggers the load.
class LocalizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<engine::Engine>();
        engine::PlayerPrefs::UseInMemory();
        engine::Resources::Clear();
        // What is registered is a function that builds the table, not the table itself. It has to
        // follow Clear, which would otherwise remove it again.
        engine::Resources::Register(Localizer::RESOURCE_NAME,
                                    [] { return std::make_shared<LocalizationTableText>(TABLE); });
        Localizer::Reset();
        FontLocalizationSettings::ResetInstance();
        SpriteLocalizer::ResetInstance();
    }
    // Localizer, Resources and SpriteLocalizer are reached through static calls and do not go away
    // with the engine, so they are reset by hand; a table registered here could otherwise turn up
    // in a later test.
    void TearDown() override {
        engine.reset();
        Localizer::Reset();
        engine::Resources::Clear();
        SpriteLocalizer::ResetInstance();
    }
    // The member has the same name as the namespace. Writing engine:: in the tests still works
    // because name lookup before :: ignores variables.
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace

TEST_F(LocalizerTest, LooksUpTextsOfTheStoredLanguage) {
    // The capture must exist before the first GetText: that call loads the table, and the warning
    // about the short row is logged then, not at the later lookup of "short".
    engine::LogCapture log;
    EXPECT_EQ(Localizer::GetText("upload"), "Upload?");
    EXPECT_EQ(Localizer::CurrentLanguage(), SupportedLanguage::English);
    EXPECT_EQ(Localizer::GetText("two_lines"), "one\ntwo");
    EXPECT_EQ(Localizer::GetText("dup"), "second");  // the last row wins
    EXPECT_EQ(Localizer::GetText("key"), "English"); // a heading row is one more key
    EXPECT_EQ(Localizer::GetText("Upload"), "");      // keys are case-sensitive
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Key not found in language dictionary: Upload"));
    EXPECT_EQ(Localizer::GetText("no_such_key"), "");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Key not found in language dictionary: no_such_key"));
    // A short row fills the missing languages from English, with a warning.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "short"));
    // The row "short" has cells for English and Spanish only. Spanish therefore keeps its own
    // "Solo", while UWU, whose cell is missing, gets the English text.
    EXPECT_EQ(Localizer::LanguageDictionary(SupportedLanguage::Spanish)->at("short"), "Solo");
    EXPECT_EQ(Localizer::LanguageDictionary(SupportedLanguage::UWU)->at("short"), "Only English");
    // An argument for a text without a {0} placeholder is ignored.
    EXPECT_EQ(Localizer::GetText("upload", "x"), "Upload?");
}

TEST_F(LocalizerTest, FirstLoadUsesTheSettingAndLoadLanguageStoresIt) {
    // This only stores the choice. Nothing is loaded until the GetText below, which then picks
    // Spanish from the setting.
    SettingsManager::SetCurrentLanguage(SupportedLanguage::Spanish);
    int raised = 0;
    auto id = Localizer::LanguageChangedEvent.Add([&] { ++raised; });
    EXPECT_EQ(Localizer::GetText("upload"), "¿Subir?");
    EXPECT_EQ(raised, 1);  // the first load raises it too
    Localizer::LoadLanguage(SupportedLanguage::Japanese);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(engine::PlayerPrefs::GetString("current_language"), "Japanese");
    EXPECT_EQ(Localizer::GetText("two_lines"), "一\n二");
    // Loading the language that is already current raises nothing, so listeners can count on a
    // real change.
    Localizer::LoadLanguage(SupportedLanguage::Japanese);
    EXPECT_EQ(raised, 2);
    // The handler holds a reference to the local counter, so it has to leave the static event
    // before this test returns.
    Localizer::LanguageChangedEvent.Remove(id);
}

TEST_F(LocalizerTest, LabelsFollowTheLanguageInTextAndFont) {
    engine::Canvas* canvas = engine::UIFactory::CreateScreenCanvas("Canvas");
    engine::TextLabel* label =
        engine::UIFactory::CreateText(canvas->transform(), "Label", "upload", {0.5f, 0.5f}, {0, 0}, {400, 88});
    // An empty key takes the label's own text as its key.
    auto* loc = label->gameObject()->AddComponent<TextFieldLocalizer>(label, "", FontOutlineType::WhiteOutline);
    EXPECT_EQ(loc->locKey, "upload");
    // The text is already translated although no frame has run: adding the component localises the
    // label at once, and so does each LoadLanguage below.
    EXPECT_EQ(label->text(), "Upload?");
    const FontLocalizationSettings* fonts = FontLocalizationSettings::Instance();
    EXPECT_EQ(label->font, fonts->english.FontAsset);
    EXPECT_EQ(label->fontSharedMaterial, fonts->english.whiteOutlinePreset);
    engine::TextLabel* other =
        engine::UIFactory::CreateText(canvas->transform(), "Other", "free text", {0.5f, 0.5f}, {0, 100}, {400, 88});
    // FontLocalizer handles the font alone. The label's words are no key in the table and must
    // survive each language change.
    other->gameObject()->AddComponent<FontLocalizer>(other);

    Localizer::LoadLanguage(SupportedLanguage::Japanese);
    EXPECT_EQ(label->text(), "アップロード？");
    EXPECT_EQ(label->font, fonts->japanese.FontAsset);
    EXPECT_EQ(label->fontSharedMaterial, fonts->japanese.whiteOutlinePreset);
    EXPECT_EQ(other->font, fonts->japanese.FontAsset);
    EXPECT_EQ(other->text(), "free text");
    // Languages may share a font set: Brazilian Portuguese uses the Spanish one, and UWU below
    // uses the English one.
    Localizer::LoadLanguage(SupportedLanguage::BrazilianPortuguese);
    EXPECT_EQ(label->font, fonts->spanish.FontAsset);
    Localizer::LoadLanguage(SupportedLanguage::UWU);
    EXPECT_EQ(label->font, fonts->english.FontAsset);
    EXPECT_EQ(label->text(), "Upwoad?");
    // A destroyed localiser no longer listens.
    engine::Object::DestroyImmediate(loc);
    // The label outlives its localiser. If the component were still subscribed, loading English
    // would replace this text with "Upload?".
    label->SetText("left alone");
    Localizer::LoadLanguage(SupportedLanguage::English);
    EXPECT_EQ(label->text(), "left alone");
}

TEST_F(LocalizerTest, LetteredPicturesShowBlankWithTextOutsideEnglish) {
    auto english = engine::Sprite::Create(nullptr, engine::Rect(0, 0, 64, 32));
    english->name = "exit_sign_en";
    auto blank = engine::Sprite::Create(nullptr, engine::Rect(0, 0, 64, 32));
    blank->name = "exit_sign_blank";
    auto highlight = engine::Sprite::Create(nullptr, engine::Rect(0, 0, 64, 32));
    highlight->name = "exit_sign_en_hi";
    auto highlightBlank = engine::Sprite::Create(nullptr, engine::Rect(0, 0, 64, 32));
    auto plain = engine::Sprite::Create(nullptr, engine::Rect(0, 0, 8, 8));
    plain->name = "no_lettering";
    // The lambda copies the shared pointers, so the sprites stay alive for as long as the factory
    // is registered. Each set pairs a lettered picture with its blank version and the key of the
    // text to draw over it.
    engine::Resources::Register(SpriteLocalizer::RESOURCE_NAME, [=] {
        return std::make_shared<SpriteLocalizer>(std::vector<SpriteSet>{{english, blank, "sign_text"},
                                                                        {highlight, highlightBlank, "sign_text"}});
    });
    engine::Canvas* canvas = engine::UIFactory::CreateScreenCanvas("Canvas");
    engine::Button* button = engine::UIFactory::CreateButton(canvas->transform(), "Sign", "", {0.5f, 0.5f}, {0, 0});
    auto* image = button->GetComponent<engine::Image>();
    image->sprite = english;
    button->transition = engine::Transition::SpriteSwap;
    button->spriteState.highlightedSprite = highlight;
    engine::TextLabel* text = button->GetComponentInChildren<engine::TextLabel>();
    // English is current at this point, so the lettered picture stays and the label over it is
    // switched off; showing both would print the word twice.
    auto* loc = button->gameObject()->AddComponent<UISpriteLocalizer>(image, button, text);
    EXPECT_EQ(loc->startSprite, english);
    EXPECT_EQ(image->sprite, english);
    EXPECT_FALSE(text->enabled());

    // Australian counts as a language other than English here, although it shares the English
    // font: its sign reads "Way out", which the lettered picture cannot show.
    Localizer::LoadLanguage(SupportedLanguage::Australian);
    EXPECT_EQ(image->sprite, blank);
    EXPECT_TRUE(text->enabled());
    EXPECT_EQ(text->text(), "Way out");
    EXPECT_EQ(text->font, FontLocalizationSettings::Instance()->english.FontAsset);
    EXPECT_EQ(button->spriteState.highlightedSprite, highlightBlank);
    // No pressed or disabled picture was set on the button. The pressed state takes the blank
    // highlight, and the disabled state takes the blank main picture.
    EXPECT_EQ(button->spriteState.pressedSprite, highlightBlank);
    EXPECT_EQ(button->spriteState.disabledSprite, blank);

    Localizer::LoadLanguage(SupportedLanguage::English);
    EXPECT_EQ(image->sprite, english);
    EXPECT_FALSE(text->enabled());

    std::shared_ptr<engine::Sprite> out;
    std::string outText;
    // A picture that belongs to no set is a normal case: the call succeeds and hands back the same
    // sprite with no text.
    EXPECT_TRUE(SpriteLocalizer::GetLocalizedSpriteInfo(plain, out, outText));
    EXPECT_EQ(out, plain);
    EXPECT_TRUE(outText.empty());
}

// The table that ships: every key the code uses, each with six non-empty texts.
TEST(ShippedLocalizationTable, HasEveryKeyInAllSixLanguages) {
    // Binary mode keeps the platform from translating line endings, so the parser sees the exact
    // bytes of the file.
    std::ifstream in(std::filesystem::path(OVERPAINT_SOURCE_DIR) / "assets" / "localization.csv", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream ss;
    ss << in.rdbuf();
    auto rows = CsvReader::Parse(ss.str());
    std::map<std::string, CsvReader::Row> byKey;
    for (const auto& r : rows) {
        // Seven cells are the key and six languages.
        EXPECT_EQ(r.size(), 7u) << r[0];
        // Assigning lets a later row with the same key replace an earlier one, the same rule the
        // Localizer follows.
        byKey[r[0]] = r;
    }
    const char* required[] = {
        "use", "talk", "ride", "enter", "paint", "rate", "view", "press_to", "tap_to", "report", "painted_by",
        "edited_by", "total_likes", "like_count_text", "like_count_text_plural", "feed_updated", "seconds_ago",
        "minutes_ago", "hours_ago", "days_ago", "months_ago", "years_ago", "one_second_ago", "a_minute_ago",
        "an_hour_ago", "yesterday", "one_month_ago", "one_year_ago", "you_painted_before", "painting_too_old",
        "painting_not_found", "upload", "cancel", "clear_easel", "extra_drawing_controls", "in_paint_bucket_mode",
        "rotatecanvas", "scrollzoom", "drawstraightline", "check_controls_page", "uploading", "upload_complete",
        "pressanykey", "all_time", "this_year", "this_month", "this_week", "gallery_of_the_week", "main_gallery",
        // every control id
        "interact", "cancel", "jump", "togglerun", "crouch", "pausemenu", "undo", "redo", "flipcanvas",
        "rotatecanvasclockwise", "rotatecanvascounterclockwise", "gotobrush", "gotopaintbucket", "invertpattern",
        "nextpattern", "prevpattern", "resetpattern", "shapefill", "toggleglobalfill", "brushsizeup", "brushsizedown",
        "smoothup", "smoothdown", "zoomin", "zoomout", "showprevtexture", "black", "white", "grey", "red", "yellow",
        "green", "blue", "purple", "pink", "gun", "throwgrenade", "uiselect", "up", "down", "left", "right", "uitab",
        "uishift", "neigh",
        // the fixed controls listed without a rebind button
        "mouselook", "wasdarrowsmove", "rightclickeyedropper", "scrollbrushsize", "scrollsmoothingsize"};
    for (const char* key : required) {
        // Using find instead of [] keeps a missing key from being inserted as an empty row, and
        // the ASSERT stops before the end iterator is read.
        auto it = byKey.find(key);
        ASSERT_NE(it, byKey.end()) << key;
        for (size_t c = 1; c < 7 && c < it->second.size(); ++c) EXPECT_FALSE(it->second[c].empty()) << key << " column " << c;
    }
    // Formats keep their placeholder in every language.
    for (const char* key : {"press_to", "tap_to", "like_count_text", "like_count_text_plural", "feed_updated",
                            "seconds_ago", "minutes_ago", "hours_ago", "days_ago", "months_ago", "years_ago"})
        for (size_t c = 1; c < 7; ++c) EXPECT_NE(byKey[key][c].find("{0}"), std::string::npos) << key << " column " << c;
    // The Japanese column is written in Japanese: most cells hold a non-ASCII character.
    int japanese = 0;
    // Cell 4 is Japanese, after the key, English, Spanish and Brazilian Portuguese. In UTF-8 each
    // byte of a non-ASCII character is at least 0x80; the cast is needed because char may be
    // signed, and then no value would reach that limit.
    for (const auto& [key, row] : byKey)
        japanese += std::any_of(row[4].begin(), row[4].end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
    // Multiplying first keeps the integer division useful: 101 keys give 808 / 10 = 80, so at
    // least 81 cells must qualify.
    EXPECT_GT(japanese, static_cast<int>(byKey.size()) * 8 / 10);
}

TEST(ShippedLocalizationTable, LoadsWithoutWarnings) {
    engine::Engine e;
    engine::PlayerPrefs::UseInMemory();
    engine::Resources::Clear();
    Localizer::Reset();
    Localizer::RegisterTableFile(std::filesystem::path(OVERPAINT_SOURCE_DIR) / "assets" / "localization.csv");
    engine::LogCapture log;
    Localizer::LoadLanguage(SupportedLanguage::Japanese);
    // A row with missing cells logs a warning while loading, so a count of zero also shows that no
    // row had to borrow English texts.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    // The inner lookup supplies the Japanese word for "paint", which then fills the placeholder of
    // "press_to".
    EXPECT_EQ(Localizer::GetText("press_to", Localizer::GetText("paint")), "Eキーで描く");
    Localizer::Reset();
    engine::Resources::Clear();
}
