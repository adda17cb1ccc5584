#pragma once

// EXPECT_THROW_MSG(statement, Type, text): the statement throws Type, and the exception's what() is
// the text, or matches the matcher given in its place (::testing::HasSubstr for a system's message
// that only has to name the file). One check for the error and its exact message, with a failure
// that says what was thrown instead:
//
//     EXPECT_THROW_MSG(device.Ativar(), EOvraDevice, "Porta não definida");
//     EXPECT_THROW_MSG(ini.WriteString("A", "b", "c"), platform::PlatformError, HasSubstr("x.ini")) << caso;

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

namespace testsupport::detail {

// The exception's class as written in the code, where the compiler can tell it.
inline std::string NomeDoTipo(const std::type_info& tipo) {
#if __has_include(<cxxabi.h>)
    int estado = 0;
    std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(tipo.name(), nullptr, nullptr, &estado),
                                                std::free);
    if (estado == 0 && nome)
        return nome.get();
#endif
    return tipo.name();
}

inline std::string DescreverExcecao(const std::exception_ptr& excecao) {
    try {
        std::rethrow_exception(excecao);
    } catch (const std::exception& e) {
        return NomeDoTipo(typeid(e)) + " with the message " + ::testing::PrintToString(std::string(e.what()));
    } catch (...) {
        return "something that is not a std::exception";
    }
}

template <class Tipo, class Acao>
::testing::AssertionResult LancaComTexto(Acao&& acao, const char* instrucao, const char* tipo,
                                         const ::testing::Matcher<const std::string&>& texto) {
    std::ostringstream esperado;
    texto.DescribeTo(&esperado);
    const auto falha = [&] {
        return ::testing::AssertionFailure()
               << "Expected: " << instrucao << " throws " << tipo << " with a message that " << esperado.str()
               << "\n  Actual: it throws ";
    };
    try {
        acao();
    } catch (const Tipo& e) {
        const std::string mensagem = e.what();
        if (texto.Matches(mensagem))
            return ::testing::AssertionSuccess();
        return falha() << tipo << " with the message " << ::testing::PrintToString(mensagem);
    } catch (...) {
        return falha() << DescreverExcecao(std::current_exception());
    }
    return falha() << "nothing";
}

} // namespace testsupport::detail

// The switch makes the macro one statement of its own, so that in `if (x) EXPECT_THROW_MSG(...); else`
// the compiler sees no ambiguous else.
#define EXPECT_THROW_MSG(statement, Tipo, texto)                                                             \
    switch (0)                                                                                               \
    case 0:                                                                                                  \
    default:                                                                                                 \
        if (const ::testing::AssertionResult quendo_resultado_ =                                             \
                ::testsupport::detail::LancaComTexto<Tipo>([&] { statement; }, #statement, #Tipo, texto)) {  \
        } else                                                                                               \
            ADD_FAILURE() << quendo_resultado_.message()
