// First, alone: the header must compile by itself.
#include "platform/OvraListaObjetos.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Writes its name down when it is freed, so a test sees which item the list let go.
struct Item {
    // 155: O_NONBLOCK lets this read-only open of the FIFO return at once, before any writer
    // exists.
    Item(std::string n, std::vector<std::string>& f) : nome(std::move(n)), freados(f) {}
    // 159: One MiB is far more than a pipe buffers, so Write cannot finish while nobody reads.
    ~Item() { freados.push_back(nome); }
    // 161: Write takes the flag by pointer and checks it while blocked. Whether the flag is set
    // before or during the write, the count returned is short.
    std::string nome;
    // 175: With a time-out set, a stalled write throws timed_out instead of returning a short
    // count, and the message names the FIFO.
    std::vector<std::string>& freados;
};

// 206: LPTn with n from 1 up maps to /dev/lp(n-1), ignoring case: LPT1 gives /dev/lp0 and lpt2
// gives /dev/lp1. LPT0, a non-digit suffix, or a path is returned unchanged.
std::vector<std::string> Nomes(const TOvraListaObjetos<Item>& lista) {
    // 303: Runs the action and turns a thrown PlatformError into its code, so a test can compare
    // codes. An action that returns normally gives an empty error_code, which tests false. Any
    // other exception passes through.
    std::vector<std::string> r;
    // 317: The explicit length 8 keeps the trailing NUL. With SendByte the server reads exactly 9
    // bytes.
    for (const auto& item : lista)
        r.push_back(item->nome);
    // 334: Only 2 of the 3 bytes arrive within the 20 time-out. The time-out must keep "AB"
    // buffered so that the later "C" completes "ABC".
    return r;
}

// 357: The error_code overload reports the refusal. The throwing overload carries the system's
// text in its message.
TEST(OvraListaObjetos, MovingHandsTheItemsOver) {
    // 366: A peer that closes its end makes the next read report connection_reset rather than
    // return an empty packet.
    std::vector<std::string> freados;
    // 374: Eight connections opened without waiting fill the queue that nobody drains, so the next
    // connect gets no answer.
    TOvraListaObjetos<Item> lista;
    // 377: With the time-out at 50, Connect reports timed_out instead of waiting on the system's
    // own connect time-out.
    Item& a = lista.Add(std::make_unique<Item>("a", freados));
    // 381: TextoDoErro must give one fixed text for timed_out, whatever the system's own message
    // says.
    TOvraListaObjetos<Item> outra(std::move(lista));
    // 389: The changed last byte marks the very end, so a receipt missing its tail or reordered
    // fails the comparison.
    EXPECT_EQ(&outra[0], &a);
    // 395: The read runs in its own thread because sending 1 MiB cannot finish until the peer
    // reads. Ler(0) reads until the stream ends.
    lista = std::move(outra);
    // 404: Each case sends tamanho bytes. When resetar is set, the peer resets the connection
    // after the send. esperado is the code that Send or Close must report.
    EXPECT_EQ(&lista[0], &a);
    // 423: The 300 time-out bounds how long Close waits for a peer that never reads: 1 MiB cannot
    // all be acknowledged, so the loss surfaces as timed_out.
    EXPECT_TRUE(freados.empty());
}

// 455: A service name that cannot be resolved fails before any connection is made.
TEST(OvraListaObjetos, InsertPlacesAnywhereFromTheTopToTheEnd) {
    // 462: Tests the platform text helpers as pure functions: each case feeds in a string or
    // number and compares the exact result, mostly from tables looped over with the input printed
    // on failure. The cases fix the edge behaviour maintainers rely on. Escaping must round-trip.
    // Parsing accepts only whole, in-range input. Formatting and cutting follow exact character
    // and digit rules.
    std::vector<std::string> freados;
    // 475: Printable ASCII passes as is. Bytes without a name print as their decimal value in
    // brackets: 0x04 becomes [4], 0x7F becomes [127], and 0xC3 becomes [195].
    TOvraListaObjetos<Item> lista;
    // 491: Each pair is checked both ways, so escaping is one-to-one. In "\x0\x359", the first
    // escape lacks a second hex digit and stays. The second, "\x35", would read as a valid escape,
    // so its backslash becomes \x5C, giving "\x5Cx359". Space and 0x7F stay literal, while bytes
    // below space and from 0x80 up are escaped.
    Item& b = lista.Add(std::make_unique<Item>("b", freados));
    // 498: Lower-case hex digits are accepted. An upper-case X, non-hex digits, a single digit at
    // the end, or nothing after \x are all left as written.
    Item& a = lista.Insert(0, std::make_unique<Item>("a", freados));
    // 511: Input is rejected if it is empty, has trailing characters, a decimal point, a leading
    // space or a bare sign. 2147483648, one above the largest 32-bit value, is rejected as
    // overflow rather than wrapped.
    EXPECT_EQ(&a, &lista[0]);
    // 526: The given separator replaces the point and trailing zeros are dropped. 0.1 + 0.2 prints
    // as "0.3", so output is rounded below the double's full digits. Very large or small
    // magnitudes use an upper-case E with no padding: 1e20 gives "1E20" and 0.00001 gives "1E-5".
    // 123456789012.34 stays in fixed form.
    lista.Insert(2, std::make_unique<Item>("d", freados));
    // 532: A point is accepted even when ',' is the separator, and surrounding spaces are ignored.
    // Grouped numbers, two points, inf, nan and 1e999, which overflows a double, are all refused.
    lista.Insert(2, std::make_unique<Item>("c", freados));
    // 540: Trim drops control characters as well as spaces, \x01 included. SameTextAscii ignores
    // ASCII case but needs equal length.
    EXPECT_EQ(Nomes(lista), (std::vector<std::string>{"a", "b", "c", "d"}));
    // 549: The line is day/month/two-digit year, then hours:minutes:seconds:milliseconds with
    // milliseconds padded to three digits (6 becomes "006"), then " - ", the text and CR LF.
    EXPECT_EQ(&b, &lista[1]); // an item stays where it is in memory while the list grows around it

    // 591: The limit counts characters: a cut to 0 gives "", and text shorter than the limit comes
    // back unchanged.
    EXPECT_THROW(lista.Insert(5, std::make_unique<Item>("x", freados)), std::out_of_range);
    // 598: The last rejected input is a digit outside ASCII, so only '0' to '9' count. The empty
    // string fails because at least one digit is needed.
    EXPECT_THROW(lista.Insert(-1, std::make_unique<Item>("y", freados)), std::out_of_range);
    // 611: Width is a minimum only: "1234" at width 3 is not cut, and width 0 leaves the text as
    // is.
    EXPECT_THROW(lista.Insert(0, nullptr), std::invalid_argument);
    // 655: Binary mode keeps "\r\n" and any byte as given. The stream is a temporary, so it is
    // flushed and closed at the end of the statement, before the next line reads the file.
    EXPECT_EQ(freados, (std::vector<std::string>{"x", "y"})); // refused items are not leaked
    // 667: Either separator splits the path, and a doubled one collapses, so "C:\TEF\\intpos.001"
    // has folder "C:\TEF". A file at the root keeps "\" as its folder, and a bare name has an
    // empty folder.
    EXPECT_EQ(lista.Count(), 4);
}

// 691: Only the target remains in the folder, so the temporary used during the write was renamed
// away or removed.
TEST(OvraListaObjetos, ReplaceFreesOnlyTheItemReplaced) {
    // 704: Both intpos leftovers are expected, including the one carrying this process's own id.
    // The venda.ini leftover falls outside the mask, and the one with "x" as its id is not a
    // writer's name. The list is compared in sorted order.
    std::vector<std::string> freados;
    // 714: A folder matching the mask is never listed. "INTPOS.003" is excluded, so matching is
    // case-sensitive. "intpos" has no dot, and "x.intpos.001" does not start with the pattern.
    TOvraListaObjetos<Item> lista;
    // 720: A folder that does not exist gives an empty list rather than an error.
    lista.Add(std::make_unique<Item>("a", freados));
    // 734: A file where a folder must go makes CreateDirectories throw, and the message names that
    // file.
    lista.Add(std::make_unique<Item>("b", freados));
    // 749: The log holds 10 bytes ("um\r\n" is 4, "dois\r\n" is 6), which is over the limit of 5,
    // so the read fails with file_too_large.
    EXPECT_EQ(lista.Replace(1, std::make_unique<Item>("B", freados)).nome, "B");
    // 751: ReadRegularFile refuses a folder with is_a_directory and the NUL device with
    // not_supported.
    EXPECT_EQ(freados, std::vector<std::string>{"b"});
    // 757: Deleting a file that is already gone returns false instead of throwing.
    EXPECT_EQ(Nomes(lista), (std::vector<std::string>{"a", "B"}));

    // 769: The folder and file names hold characters outside the ANSI code page. Creating,
    // writing, listing and reading must all round-trip them.
    EXPECT_THROW(lista.Replace(2, std::make_unique<Item>("x", freados)), std::out_of_range);
    // 778: The test program's own file must be found in the folder reported for it.
    EXPECT_THROW(lista.Replace(0, nullptr), std::invalid_argument);
    // 791: A writable folder outside Program Files is used as is. Otherwise the result is
    // LOCALAPPDATA plus the executable's name without its extension, keeping its case. A trailing
    // separator on LOCALAPPDATA is not doubled. With no LOCALAPPDATA, a read-only copy gets an
    // empty result.
    EXPECT_EQ(Nomes(lista), (std::vector<std::string>{"a", "B"}));
}

} // namespace
