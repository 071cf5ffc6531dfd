// What each key does in the line editor: a table from key to edit. Keys the
// table does not name enter their character (an ordinary key) or beep (an
// extended key).
#pragma once

#include <span>

#include "console/key.h"

namespace nuvo {

enum class Edit {
  kEnterChar,     // the key's character goes into the line
  kFinish,        // Enter: the line is done
  kBackspace,     // the character before the position (at the start: the one at it)
  kDelete,        // the character at the position
  kEmpty,         // the whole line goes
  kLeft,          // one position left
  kRight,         // one position right; at the end a blank is entered
  kHome,          // to the start
  kEnd,           // to the end
  kWordLeft,      // to the start of the word at or before the position
  kWordRight,     // to the start of the next word, or the end
  kDeleteToEnd,   // from the position to the end
  kToggleInsert,  // overwrite <-> insert
  kTab,           // blanks up to the next multiple of 8
  kIgnore,        // nothing at all
  kBeep,          // the bell, nothing else
  kBreak,         // the break report
};

struct KeyBinding {
  Key key;
  Edit edit;
};

// Every key with an edit of its own, in one table.
std::span<const KeyBinding> LineEditorBindings();

// The edit of a key: kEnterChar for a code typed with Alt, whatever the code;
// else from the table, else kEnterChar for an ordinary key and kBeep for an
// extended one.
Edit EditFor(Key key);

}  // namespace nuvo
