/*
 * Picks an answer for a message box without showing a window, by printing the text or by recording
 * it. Both sinks share one mapping from button set to answer, so a default answer fits the buttons
 * offered. Messages() uses the installed sink, which is not owned, or else the static default.
 */
#include "platform/Messages.h"

#include <cstdio>

namespace platform {

namespace {
Answer Positive(Buttons b)
{
    switch (b) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return Answer::Yes;
    }
    return Answer::Ok;
}
// Backs out as mildly as the box permits: YesNoCancel gives Cancel, not No.
Answer Negative(Buttons b)
{
    switch (b) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel: return Answer::Cancel;
    case Buttons::YesNo: return Answer::No;
    }
    return Answer::Ok;
}

HeadlessMessages g_default;
IMessages* g_sink = nullptr;
} // namespace

Answer HeadlessMessages::Show(const std::string& text, Buttons buttons, const std::string& caption)
{
    std::string line = text;
    // Breaks are replaced one for one, so "a\r\nb" prints with two blanks.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    if (!caption.empty()) std::fprintf(stderr, "%s: %s\n", caption.c_str(), line.c_str());
    else std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return positive_ ? Positive(buttons) : Negative(buttons);
}

Answer ScriptedMessages::Show(const std::string& text, Buttons buttons, const std::string& caption)
{
    shown_.push_back({text, caption, buttons});
    // Info() also goes through Show and uses up a queued answer, so a queue must count those boxes
    // too.
    if (answers_.empty()) return Positive(buttons);
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

std::vector<std::string> ScriptedMessages::Texts() const
{
    std::vector<std::string> out;
    for (const auto& s : shown_) out.push_back(s.text);
    return out;
}

bool ScriptedMessages::Contains(const std::string& fragment) const
{
    for (const auto& s : shown_)
        if (s.text.find(fragment) != std::string::npos) return true;
    return false;
}

IMessages& Messages() { return g_sink ? *g_sink : g_default; }
void SetMessages(IMessages* sink) { g_sink = sink; }

} // namespace platform
