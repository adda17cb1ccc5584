#pragma once

// A driver's response mapping as a table. Most lines of a response's content fill one field each,
// read one way: each such line is a row {identification, how it is read, which field}, and a
// driver's ConteudoToProperty keeps as code only the lines that need more than that.

#include "OvraTEFComum.h"

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

// One field a line fills. The value is read by one of TOvraInformacao's readers
// (&TOvraInformacao::AsFloat) or by a function of the driver's; it goes to a member of the response
// (&TOvraTEFResp::NSU) or through a small setter, for a field inside a part of the response. The
// reader's result and the field have one type, checked when the row is written.
class TOvraTEFCampoResp {
public:
    // Not deduced: the type comes from the reader, and a setter written as a lambda converts to this.
    template <class T> using Gravador = std::type_identity_t<void (*)(TOvraTEFResp&, const T&)>;
    // TOvraInformacao's readers give their value, or (AsString) a reference to it.
    template <class R> using Metodo = R (TOvraInformacao::*)() const;
    template <class T> using Funcao = T (*)(const TOvraInformacao&);

    template <class R, class C>
    requires std::derived_from<TOvraTEFResp, C>
    constexpr TOvraTEFCampoResp(std::int32_t identificacao, Metodo<R> ler, std::remove_cvref_t<R> C::*membro)
        : TOvraTEFCampoResp(identificacao, ComMetodo(ler, Alvo<std::remove_cvref_t<R>>{.membro = membro})) {}

    template <class R>
    constexpr TOvraTEFCampoResp(std::int32_t identificacao, Metodo<R> ler,
                                Gravador<std::remove_cvref_t<R>> gravar)
        : TOvraTEFCampoResp(identificacao, ComMetodo(ler, Alvo<std::remove_cvref_t<R>>{.gravar = gravar})) {}

    template <class T, class C>
    requires std::derived_from<TOvraTEFResp, C>
    constexpr TOvraTEFCampoResp(std::int32_t identificacao, Funcao<T> ler, T C::*membro)
        : TOvraTEFCampoResp(identificacao, Alvo<T>{.funcao = ler, .membro = membro}) {}

    template <class T>
    constexpr TOvraTEFCampoResp(std::int32_t identificacao, Funcao<T> ler, Gravador<T> gravar)
        : TOvraTEFCampoResp(identificacao, Alvo<T>{.funcao = ler, .gravar = gravar}) {}

    constexpr std::int32_t Identificacao() const { return fIdentificacao; }

    // Reads the value and puts it in its field.
    void Aplicar(TOvraTEFResp& resp, const TOvraInformacao& informacao) const {
        fAplicar(*this, resp, informacao);
    }

private:
    // One reader and one destination are set.
    template <class T> struct Alvo {
        Metodo<T> metodo = nullptr;
        Metodo<const T&> metodoRef = nullptr;
        Funcao<T> funcao = nullptr;
        T TOvraTEFResp::*membro = nullptr;
        Gravador<T> gravar = nullptr;
    };

    // The row of one type, of the types a response's fields have; which one, the row's fAplicar
    // knows.
    union Alvos {
        Alvo<std::string> texto;
        Alvo<bool> booleano;
        Alvo<std::int32_t> inteiro;
        Alvo<std::int64_t> inteiro64;
        Alvo<double> real;
        Alvo<platform::TDateTime> data;
    };

    template <class T> static constexpr Alvos Guardar(const Alvo<T>& alvo) {
        if constexpr (std::is_same_v<T, std::string>)
            return Alvos{.texto = alvo};
        else if constexpr (std::is_same_v<T, bool>)
            return Alvos{.booleano = alvo};
        else if constexpr (std::is_same_v<T, std::int32_t>)
            return Alvos{.inteiro = alvo};
        else if constexpr (std::is_same_v<T, std::int64_t>)
            return Alvos{.inteiro64 = alvo};
        else if constexpr (std::is_same_v<T, double>)
            return Alvos{.real = alvo};
        else
            return Alvos{.data = alvo};
    }

    template <class T> static const Alvo<T>& Guardado(const Alvos& alvos) {
        if constexpr (std::is_same_v<T, std::string>)
            return alvos.texto;
        else if constexpr (std::is_same_v<T, bool>)
            return alvos.booleano;
        else if constexpr (std::is_same_v<T, std::int32_t>)
            return alvos.inteiro;
        else if constexpr (std::is_same_v<T, std::int64_t>)
            return alvos.inteiro64;
        else if constexpr (std::is_same_v<T, double>)
            return alvos.real;
        else
            return alvos.data;
    }

    template <class T>
    static void AplicarDe(const TOvraTEFCampoResp& campo, TOvraTEFResp& resp,
                          const TOvraInformacao& informacao) {
        const Alvo<T>& alvo = Guardado<T>(campo.fAlvos);
        T valor = alvo.metodo      ? (informacao.*alvo.metodo)()
                  : alvo.metodoRef ? (informacao.*alvo.metodoRef)()
                                   : alvo.funcao(informacao);
        if (alvo.membro)
            resp.*alvo.membro = std::move(valor);
        else
            alvo.gravar(resp, valor);
    }

    template <class R> static constexpr auto ComMetodo(Metodo<R> ler, Alvo<std::remove_cvref_t<R>> alvo) {
        if constexpr (std::is_reference_v<R>)
            alvo.metodoRef = ler;
        else
            alvo.metodo = ler;
        return alvo;
    }

    template <class T>
    requires(std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
             std::is_same_v<T, std::int64_t> || std::is_same_v<T, double> ||
             std::is_same_v<T, platform::TDateTime>) constexpr TOvraTEFCampoResp(std::int32_t identificacao,
                                                                                 const Alvo<T>& alvo)
        : fIdentificacao(identificacao), fAlvos(Guardar(alvo)), fAplicar(&AplicarDe<T>) {}

    std::int32_t fIdentificacao;
    Alvos fAlvos;
    void (*fAplicar)(const TOvraTEFCampoResp&, TOvraTEFResp&, const TOvraInformacao&);
};

// Applies, in their order, the rows that name the line's identification; false when none does.
inline bool OvraTEFAplicarCampos(std::span<const TOvraTEFCampoResp> campos, TOvraTEFResp& resp,
                                 const TOvraTEFLinha& linha) {
    bool aplicado = false;
    for (const TOvraTEFCampoResp& campo : campos) {
        if (campo.Identificacao() != linha.Identificacao())
            continue;
        campo.Aplicar(resp, linha.Informacao());
        aplicado = true;
    }
    return aplicado;
}
