#pragma once

#include <QString>

// Reads an optionally signed decimal number in the 32-bit range, or hexadecimal after "$",
// "x" or "0x" (either case). Anything else raises EConvertError
// "'%s' is not a valid integer value" naming the text.
int StrToInt(const QString& text);

// Rounds to the nearest integer, ties to the even one (0.5 -> 0, 1.5 -> 2, 2.5 -> 2).
// Raises EInvalidOp for NaN and values outside the 32-bit range. Takes extended precision
// so that a quotient computed at it (see Divide) is not first squeezed onto a tie.
int Round(long double value);

// Divides at extended precision, raising instead of producing infinities or NaN: a non-zero
// value over zero raises EZeroDivide "Floating point division by zero", zero over zero
// EInvalidOp. Dividing by a ratio held as a double (470 / (1024 / 768.0)) keeps the digits
// that lift the result off an exact half (352.50000000000002 rounds to 353).
long double Divide(long double dividend, long double divisor);

// Removes every leading and trailing character whose code is below 33.
QString Trim(const QString& text);

// True for an existing directory, following symbolic links.
bool DirectoryExists(const QString& path);

// Joins a directory and a file name with exactly one separator. Raises EArgumentException
// "Invalid characters in path" for characters that no path may hold.
QString PathCombine(const QString& dir, const QString& name);
