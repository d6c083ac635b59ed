#pragma once
// The settings store (QSettings) and the recent-file list kept in it.
// Settings live under the organisation "Local AppWizard-Generated Applications" and the program's
// name; the recent files under the group "Recent File List", keys "File1" to "File4".
#include <memory>
#include <string>
#include <vector>

class QSettings;

namespace platform {

inline constexpr const char* kSettingsOrganization = "Local AppWizard-Generated Applications";

class Settings {
public:
    explicit Settings(const std::string& appName);
    ~Settings();

    std::string GetString(const std::string& section, const std::string& key, const std::string& def = {}) const;
    void SetString(const std::string& section, const std::string& key, const std::string& value);
    int GetInt(const std::string& section, const std::string& key, int def = 0) const;
    void SetInt(const std::string& section, const std::string& key, int value);
    void Remove(const std::string& section, const std::string& key);
    void Sync();
    QSettings& Raw() { return *settings_; }

private:
    std::unique_ptr<QSettings> settings_;
};

class RecentFileList {
public:
    explicit RecentFileList(Settings& settings, int size = 4);

    // Puts the path first (an equal entry moves up); the list keeps at most size entries. Saved at once.
    void Add(const std::string& path);
    void Remove(int index);
    const std::vector<std::string>& Entries() const { return entries_; }
    int Size() const { return size_; }
    void Load();
    void Save();

private:
    Settings& settings_;
    int size_;
    std::vector<std::string> entries_;
};

} // namespace platform
