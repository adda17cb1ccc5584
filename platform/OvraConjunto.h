/*
 * Stores a set of enumeration values as a 32-bit mask, where bit n stands for the value whose
 * underlying number is n. Union (+), intersection (*) and difference (-) are OR, AND and AND-NOT
 * of two masks, and equality compares the masks.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

// A set of values of a small enumeration (at most 32 values), one bit per value.
template <class E>
requires std::is_enum_v<E>
class TOvraConjunto {
public:
    constexpr TOvraConjunto() = default;
    constexpr TOvraConjunto(std::initializer_list<E> valores) {
        for (E v : valores)
            Incluir(v);
    }

    constexpr bool Contem(E valor) const { return (fpBits & Bit(valor)) != 0; }
    constexpr bool Vazio() const { return fpBits == 0; }
    constexpr TOvraConjunto& Incluir(E valor) {
        fpBits |= Bit(valor);
        return *this;
    }
    constexpr TOvraConjunto& Excluir(E valor) {
        fpBits &= ~Bit(valor);
        return *this;
    }
    constexpr std::uint32_t Bits() const { return fpBits; }

    friend constexpr TOvraConjunto operator+(TOvraConjunto a, TOvraConjunto b) {
        return Com(a.fpBits | b.fpBits);
    }
    friend constexpr TOvraConjunto operator*(TOvraConjunto a, TOvraConjunto b) {
        return Com(a.fpBits & b.fpBits);
    }
    friend constexpr TOvraConjunto operator-(TOvraConjunto a, TOvraConjunto b) {
        return Com(a.fpBits & ~b.fpBits);
    }
    friend constexpr bool operator==(TOvraConjunto, TOvraConjunto) = default;

private:
    static constexpr std::uint32_t Bit(E valor) {
        const auto n = static_cast<std::underlying_type_t<E>>(valor);
        // A value below 0 or above 31 maps to no bit: Incluir and Excluir leave the set as it was,
        // and Contem gives false.
        return (n >= 0 && n < 32) ? std::uint32_t{1} << n : 0;
    }
    static constexpr TOvraConjunto Com(std::uint32_t bits) {
        TOvraConjunto c;
        c.fpBits = bits;
        return c;
    }

    std::uint32_t fpBits = 0;
};
