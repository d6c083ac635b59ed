#pragma once
// Numeric command ids and their routing.
//
// Every menu item and toolbar button carries a numeric command id (one QAction per id, owned by the
// MainWindow). A CommandTarget declares the ids it handles, like a message map:
//     OnCommand(32772, [this] { Rotate(); });
//     OnUpdate(32772, [this](CmdUI& ui) { ui.checked = tool_ == Tool::Rotate; });
// A command runs at the first target of the route active view -> its document -> the active child
// frame -> the main window that has a handler for it. The state of a QAction (enabled, checked, text)
// comes from the first target on that route that has an update or a command handler for the id: an
// update handler decides (starting from enabled), a command handler alone means enabled, and no
// handler anywhere means disabled. The MainWindow refreshes the states when a menu opens and when
// the active view or child frame changes.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform {

// Command ids of the framework's own commands (the standard numbering the programs' menus use).
namespace cmd {
constexpr int FileNew = 57600;
constexpr int FileOpen = 57601;
constexpr int FileClose = 57602;
constexpr int FileSave = 57603;
constexpr int FileSaveAs = 57604;
constexpr int FilePrintSetup = 57606;
constexpr int FilePrint = 57607;
constexpr int FilePrintPreview = 57609;
constexpr int FileMru1 = 57616; // FileMru1 .. FileMru1 + 3: the recent-file entries
constexpr int EditCopy = 57634;
constexpr int EditCut = 57635;
constexpr int EditPaste = 57637;
constexpr int EditUndo = 57643;
constexpr int WindowNew = 57648;
constexpr int WindowArrange = 57649;
constexpr int WindowCascade = 57650;
constexpr int WindowTile = 57651;
constexpr int AppAbout = 57664;
constexpr int AppExit = 57665;
constexpr int NextPane = 57680;
constexpr int PrevPane = 57681;
constexpr int ViewToolbar = 59392;
constexpr int ViewStatusBar = 59393;
} // namespace cmd

// State of one command as an update handler sets it.
struct CmdUI {
    int id = 0;
    bool enabled = true;
    std::optional<bool> checked;     // unset: leave the action's check state alone
    std::optional<std::string> text; // unset: leave the text alone
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    // Declares a handler for a command id (replaces an earlier one).
    void OnCommand(int id, std::function<void()> handler) { commands_[id] = std::move(handler); }
    // Declares an update handler for a command id.
    void OnUpdate(int id, std::function<void(CmdUI&)> handler) { updates_[id] = std::move(handler); }
    // Declares handlers for a range of ids [first, last]; the handler gets the id.
    void OnCommandRange(int first, int last, const std::function<void(int)>& handler);

    // Runs the handler for id; false when this target has none.
    bool Execute(int id);
    // When this target has an update or command handler for id, fills ui and returns true.
    bool Update(CmdUI& ui);
    bool HasCommand(int id) const { return commands_.count(id) != 0; }

private:
    std::map<int, std::function<void()>> commands_;
    std::map<int, std::function<void(CmdUI&)>> updates_;
};

} // namespace platform
