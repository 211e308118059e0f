#pragma once
// The form check of an e-mail address typed by a user.

#include <string>

// Nonzero for a plain address local@domain: a local part of 1 to 64 characters of letters,
// digits and !#$%&'*+-/=?^_`{|}~ with dots between them, and a domain of at least two
// labels (letters, digits, inner "-"; 1 to 63 characters each), the last one of letters or
// an "xn--" name; at most 254 characters in all. Blanks, quotes, brackets and non-ASCII letters are refused.
int nf_IsValidEmail(const std::string& address);
