#pragma once
// The one seam through which every program shows a message or asks for a confirmation.
// Implementations: QtMessages (modal Qt boxes, platform/qt), HeadlessMessages (standard error,
// preset answers) and ScriptedMessages (records texts, answers from a queue; for tests).
#include <deque>
#include <string>
#include <vector>

namespace platform {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

class IMessages {
public:
    virtual ~IMessages() = default;
    // Shows text with the given buttons and returns the button chosen. A box with only OK returns Ok.
    virtual Answer Show(const std::string& text, Buttons buttons, const std::string& caption = {}) = 0;

    void Info(const std::string& text, const std::string& caption = {}) { Show(text, Buttons::Ok, caption); }
    // OK/Cancel box; true when OK was chosen.
    bool Confirm(const std::string& text, const std::string& caption = {})
    {
        return Show(text, Buttons::OkCancel, caption) == Answer::Ok;
    }
};

// Writes each message as one line to standard error and answers every question with a preset choice
// (the first button of the box unless told otherwise).
class HeadlessMessages final : public IMessages {
public:
    explicit HeadlessMessages(bool answerPositive = true) : positive_(answerPositive) {}
    Answer Show(const std::string& text, Buttons buttons, const std::string& caption = {}) override;

private:
    bool positive_;
};

// Records every text shown and answers from a queue; when the queue is empty it answers like
// HeadlessMessages with a positive choice.
class ScriptedMessages final : public IMessages {
public:
    struct Shown {
        std::string text;
        std::string caption;
        Buttons buttons;
    };
    Answer Show(const std::string& text, Buttons buttons, const std::string& caption = {}) override;

    void QueueAnswer(Answer a) { answers_.push_back(a); }
    const std::vector<Shown>& All() const { return shown_; }
    std::vector<std::string> Texts() const;
    bool Contains(const std::string& fragment) const;

private:
    std::deque<Answer> answers_;
    std::vector<Shown> shown_;
};

// The message sink of the running program (HeadlessMessages until a program installs another).
IMessages& Messages();
void SetMessages(IMessages* sink);

} // namespace platform
