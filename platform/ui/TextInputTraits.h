#pragma once

// The kinds of on-screen keyboard a text input asks for and the label of its return
// key. Plain enums shared by text fields and the simulated keyboard.

namespace tov {

enum class KeyboardType { Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad };

enum class ReturnKeyType { Default,
    Go,
    Google,
    Join,
    Next,
    Route,
    Search,
    Send,
    Yahoo,
    Done,
    EmergencyCall,
    Continue };

} // namespace tov
