// The persistent key-value preferences store: settings and small pieces of state that
// last across runs, each value an int, a float or a text. Backed by one SQLite table in
// WAL mode (or an in-memory database for tests). Every write goes straight to the
// database, so a crash loses nothing that was set; Save() also checkpoints the log.
// A file that cannot be opened or is damaged is moved aside and the store starts empty:
// the game goes on with its defaults. The file holds the login, so it and SQLite's side
// files are 0600 and the folders made for it 0700. Depends only on SQLite, the log and
// engine/base.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
public:
    // Reads return `defaultValue` when the key is absent or holds a value of another type.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Makes everything written so far durable in the main database file.
    static void Save();

    // Switches to a fresh, empty in-memory store (tests).
    static void UseInMemory();
    // Switches to the database at `file`, creating it and its folders as needed (folders
    // that exist keep their mode, except the default location's own). A file
    // that cannot be used is moved aside (see header paragraph); if no file can be used
    // at all the store falls back to memory. Returns false in both failure cases.
    static bool UseFile(const std::filesystem::path& file);
    // Uses "<dir>/prefs.sqlite" (the command line's profile folder).
    static bool UseDirectory(const std::filesystem::path& dir);
    // ($XDG_DATA_HOME or ~/.local/share)/overpaint/prefs.sqlite; empty when neither
    // XDG_DATA_HOME nor HOME is set.
    static std::filesystem::path DefaultPath();
    // The file in use; empty while in memory. Without an earlier Use… call the first
    // access opens DefaultPath().
    static std::filesystem::path CurrentPath();
    // Closes the database (the next access reopens the default location).
    static void Close();

    static constexpr const char* FILE_NAME = "prefs.sqlite";
};

}  // namespace engine
