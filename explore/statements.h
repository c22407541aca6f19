// The program's I/O statements S1 to S35: each one is a fixed unit, a
// format (or the list-directed form) and its items.  Every statement
// returns the condition it met; the driver reports it.
#pragma once

#include <cstddef>
#include <string_view>

#include "textio/condition.h"

namespace explore {

using textio::Condition;

// Length of the name variables baseName and resultsName.
inline constexpr std::size_t nameLength = 260;

Condition s1();                         // file-name prompt, left open
Condition s2(char* baseName);           // read the name (nameLength characters)
Condition s3(const char* resultsName);  // open the results file
Condition s4();
Condition s5();
Condition s6();
Condition s7();
Condition s8();
Condition s9();
Condition s10();
Condition s11();  // range prompt, left open
Condition s12(float& xStart, float& xEnd, float& xStep);
[[noreturn]] void s13();  // STOP
Condition s14();
Condition s15();                    // separator
Condition s16();                    // column heads
Condition s17(float x, float ulp);  // the value line
Condition s18();
Condition s19(float x1);
Condition s20();
Condition s21(float x1, float x);
Condition s22(float x1, float x);
Condition s23(float x2);
Condition s24();
Condition s25(float x2, float x);
Condition s26(float x2, float x);
Condition s27();
Condition s28(float x3);
Condition s29(float x3, float x);
Condition s30();
Condition s31();  // continuation question
Condition s32(char& reply);
Condition s33();                              // closing separator
Condition s34(std::string_view resultsName);  // without trailing blanks
Condition s35();

}  // namespace explore
