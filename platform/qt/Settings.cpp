/*
 * Wraps QSettings in string and integer accessors addressed by section and key, and keeps a
 * recent-file list on top of them. The list works on entries_ in memory, newest first. Its
 * constructor loads the stored slots, and both Add and Remove write the whole list back through
 * Save.
 */
#include "platform/qt/Settings.h"

#include <QSettings>

#include <algorithm>

namespace platform {

namespace {
// Joins the names in QSettings' group form, so section "A" and key "B" become "A/B"; an empty
// section leaves the key at the top level.
QString Key(const std::string& section, const std::string& key)
{
    return QString::fromStdString(section.empty() ? key : section + "/" + key);
}
} // namespace

Settings::Settings(const std::string& appName)
    : settings_(
          std::make_unique<QSettings>(QString::fromLatin1(kSettingsOrganization), QString::fromStdString(appName)))
{
}

// Defined here because unique_ptr needs the complete QSettings type to delete it, and the header
// only declares that type.
Settings::~Settings() = default;

std::string Settings::GetString(const std::string& section, const std::string& key, const std::string& def) const
{
    return settings_->value(Key(section, key), QString::fromStdString(def)).toString().toStdString();
}

void Settings::SetString(const std::string& section, const std::string& key, const std::string& value)
{
    settings_->setValue(Key(section, key), QString::fromStdString(value));
}

int Settings::GetInt(const std::string& section, const std::string& key, int def) const
{
    bool ok = false;
    int v = settings_->value(Key(section, key), def).toInt(&ok);
    // A stored value that does not convert to an integer counts as missing and yields def.
    return ok ? v : def;
}

void Settings::SetInt(const std::string& section, const std::string& key, int value)
{
    settings_->setValue(Key(section, key), value);
}

void Settings::Remove(const std::string& section, const std::string& key) { settings_->remove(Key(section, key)); }

void Settings::Sync() { settings_->sync(); }

// The list holds a reference, so the Settings object must outlive it.
RecentFileList::RecentFileList(Settings& settings, int size) : settings_(settings), size_(size) { Load(); }

void RecentFileList::Add(const std::string& path)
{
    if (path.empty()) return;
    // Removing the equal entry first keeps paths unique: adding C to A, B, C gives C, A, B.
    entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
    entries_.insert(entries_.begin(), path);
    if (static_cast<int>(entries_.size()) > size_) entries_.resize(size_);
    Save();
}

void RecentFileList::Remove(int index)
{
    if (index < 0 || index >= static_cast<int>(entries_.size())) return;
    entries_.erase(entries_.begin() + index);
    Save();
}

void RecentFileList::Load()
{
    entries_.clear();
    for (int i = 1; i <= size_; ++i) {
        std::string p = settings_.GetString("Recent File List", "File" + std::to_string(i));
        // Empty slots and repeats are skipped, so the entries close up and may no longer match
        // their slot numbers until the next Save.
        if (!p.empty() && std::find(entries_.begin(), entries_.end(), p) == entries_.end()) entries_.push_back(p);
    }
}

void RecentFileList::Save()
{
    for (int i = 1; i <= size_; ++i) {
        // Slots past the end are removed, or dropped entries would return on the next Load. With
        // size 4 and two entries, File1 and File2 are written, File3 and File4 removed.
        if (i <= static_cast<int>(entries_.size()))
            settings_.SetString("Recent File List", "File" + std::to_string(i), entries_[i - 1]);
        else settings_.Remove("Recent File List", "File" + std::to_string(i));
    }
    settings_.Sync();
}

} // namespace platform
