#pragma once

// What a text field asks and tells its delegate: whether editing may begin and end,
// each change a user makes (a byte range of the UTF-8 text and its replacement,
// which the delegate may refuse), clearing, and the return key. Every method is
// optional. Called on the main thread; the field holds its delegate weakly and keeps
// itself alive for the call, so the delegate may change the field's text, move the
// focus or drop the field inside any call.

#include <cstddef>
#include <string>

namespace tov {

class TextField;

// A byte range of UTF-8 text.
struct TextRange {
    size_t location { 0 };
    size_t length { 0 };
};

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) { }
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) { }
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, TextRange, const std::string&) { return true; }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

} // namespace tov
