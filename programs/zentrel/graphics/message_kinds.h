#pragma once
// The kinds of message Zentrel has switched on and off. Every switch of the program goes
// through Switch_Messages, so that a dialog that needs a kind (field changes, say) can
// switch it on while it is open and give back what it found when it closes.

namespace zentrel {

// Switches a kind of message on or off (gui::WMessageEnable) and remembers it.
void Switch_Messages(int kind, bool on);
// Whether the kind is on as far as Zentrel has switched it (every kind is on at start).
bool Messages_On(int kind);

// Switches a kind on or off for as long as it lives, then puts back what it found.
class Messages_While_Open {
public:
    explicit Messages_While_Open(int kind, bool on = true) : kind_(kind), found_(Messages_On(kind)) {
        Switch_Messages(kind, on);
    }
    ~Messages_While_Open() { Switch_Messages(kind_, found_); }
    Messages_While_Open(const Messages_While_Open&) = delete;
    Messages_While_Open& operator=(const Messages_While_Open&) = delete;

private:
    int kind_;
    bool found_;
};

// Switches a kind on for as long as it lives, then off, whatever it found: for the
// dialogs that leave their reports switched off when they close.
class Messages_Until_Closed {
public:
    explicit Messages_Until_Closed(int kind) : kind_(kind) { Switch_Messages(kind, true); }
    ~Messages_Until_Closed() { Switch_Messages(kind_, false); }
    Messages_Until_Closed(const Messages_Until_Closed&) = delete;
    Messages_Until_Closed& operator=(const Messages_Until_Closed&) = delete;

private:
    int kind_;
};

}  // namespace zentrel
