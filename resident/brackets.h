#pragma once
// enter_resident and leave_resident bracket every piece of resident work done
// inside a keyboard or DOS call.

namespace quorvel {

void enter_resident();
void leave_resident();

}  // namespace quorvel
