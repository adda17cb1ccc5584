#pragma once

// What may be kept of a datum typed or returned during a transaction. Both drivers sort their data
// into these kinds, each by what its library says a datum is, and keep them by the same rules: a
// TEF file and a response keep a card number only as receipts print it, its first six and last four
// digits, and never a secret (a password, an expiry, a security code); a log shows a secret's length
// only.

#include <string>
#include <string_view>

// In rising order of secrecy: the stricter of two kinds is the larger.
enum TOvraTEFSigilo : int { sgNenhum, sgNumeroCartao, sgSegredo };

// A card number as a response keeps it: the first six and the last four characters, "*" for each
// one in between; empty when it is too short to keep any of it (ten characters or fewer).
std::string OvraMascararPAN(std::string_view pan);

// The value as a file may keep it: whole, masked as a card number, or nothing at all.
std::string OvraValorParaArquivo(std::string_view valor, TOvraTEFSigilo sigilo);

// The value as the log may show it: whole, masked as a card number (its length when too short to
// mask), or its length only.
std::string OvraMascararParaLog(const std::string& valor, TOvraTEFSigilo sigilo);
