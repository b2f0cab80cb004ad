// Catalogue messages printed through the display.
#pragma once
#include "text/msg_args.h"

namespace tk {

// Prints the message and every continuation entry chained behind it (see msg_show).
void msg_print(int number, MsgArgs args = {});

// Prints a text as up to three lines split at "^/" markers, each with "%s\n".
void msg_show(const char* text);

}  // namespace tk
