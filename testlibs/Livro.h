#pragma once

// The ledger a stand-in host keeps of its transactions, so that a transaction left awaiting its
// confirmation is still there for the next process, and a test can count what the host holds. One
// line per transaction: its state (one letter), then its fields, separated by '|'. Which fields,
// and what the states mean, is each stand-in's own business.

#include <string>
#include <vector>

namespace roteiro {

struct Lancamento {
    char estado = 'P';
    std::vector<std::string> campos;

    // The field at `i`, or an empty one when the line has fewer.
    std::string Campo(std::size_t i) const { return i < campos.size() ? campos[i] : std::string(); }
};

// The ledger in `arquivo`: none when there is no such file. A line without a state is skipped.
std::vector<Lancamento> LerLivro(const std::string& arquivo);
// Rewrites `arquivo` with the whole ledger; nothing when `arquivo` is empty (the ledger lives in
// memory only).
void GravarLivro(const std::string& arquivo, const std::vector<Lancamento>& livro);

} // namespace roteiro
