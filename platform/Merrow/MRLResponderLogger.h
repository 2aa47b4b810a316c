// platform/Merrow/MRLResponderLogger.h
#pragma once
#include <string_view>

// Log types of the responder logger.
inline constexpr int MRLResponderLogTypeBecome = 0;
inline constexpr int MRLResponderLogTypeResign = 1;

// Notes a first-responder change of a shell screen in the shell's log (info level): the operation, what it
// answered and whether it was a become (0) or a resign (1).
void MRL_logResponderSelector(std::string_view selector, bool result, int logType);
