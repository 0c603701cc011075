// Desktop message boxes: the exit message and the continue-or-abort question.
#pragma once

#include <functional>
#include <string>

// Style words, as the message boxes of the Windows build take them.
constexpr unsigned box_style_information = 0x40;        // OK button, information icon
constexpr unsigned box_style_error = 0x10;              // OK button, error icon
constexpr unsigned box_style_yes_no_exclamation = 52;   // Yes and No buttons, exclamation icon

// Answers.
constexpr int box_answer_none = 0;  // nothing could be shown
constexpr int box_answer_ok = 1;
constexpr int box_answer_yes = 6;
constexpr int box_answer_no = 7;

// Shows the text verbatim with the caption and waits until the user closes the box.
// Returns the button pressed, or box_answer_none when no desktop or no dialog program is
// there (a question then counts as not confirmed). While the box is open, close_when
// (when given) is asked about every tenth of a second; once it says true, the box is
// closed and the answer is box_answer_none.
int show_message_box(const std::string& text, const std::string& caption, unsigned style,
                     const std::function<bool()>& close_when = {});
