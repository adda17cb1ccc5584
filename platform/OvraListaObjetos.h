#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// A list that owns its items, by unique_ptr so references to an item survive later additions.
template <class T> class TOvraListaObjetos {
public:
    TOvraListaObjetos() = default;
    TOvraListaObjetos(const TOvraListaObjetos&) = delete;
    TOvraListaObjetos& operator=(const TOvraListaObjetos&) = delete;
    // Moving hands the items over whole, so that whatever holds a list can still be moved.
    TOvraListaObjetos(TOvraListaObjetos&&) noexcept = default;
    TOvraListaObjetos& operator=(TOvraListaObjetos&&) noexcept = default;

    T& Add(std::unique_ptr<T> item) {
        if (!item)
            throw std::invalid_argument("TOvraListaObjetos::Add: item nulo");
        fpItens.push_back(std::move(item));
        return *fpItens.back();
    }
    T& Add() requires std::default_initializable<T> { return Add(std::make_unique<T>()); }

    int Count() const { return static_cast<int>(fpItens.size()); }
    T& operator[](int indice) { return *fpItens.at(Posicao(indice)); }
    const T& operator[](int indice) const { return *fpItens.at(Posicao(indice)); }

    // Puts the item at `indice`, from 0 to Count(); the items from there on move one place down.
    T& Insert(int indice, std::unique_ptr<T> item) {
        if (!item)
            throw std::invalid_argument("TOvraListaObjetos::Insert: item nulo");
        if (indice < 0 || indice > Count())
            throw std::out_of_range("TOvraListaObjetos: índice fora da lista");
        return **fpItens.insert(fpItens.begin() + indice, std::move(item));
    }
    // Puts the item in the place of the one at `indice`, which is freed.
    T& Replace(int indice, std::unique_ptr<T> item) {
        if (!item)
            throw std::invalid_argument("TOvraListaObjetos::Replace: item nulo");
        std::unique_ptr<T>& lugar = fpItens.at(Posicao(indice));
        lugar = std::move(item);
        return *lugar;
    }

    void Delete(int indice) { fpItens.erase(fpItens.begin() + static_cast<std::ptrdiff_t>(Posicao(indice))); }
    // Hands the item over to the caller and removes it from the list.
    std::unique_ptr<T> Extract(int indice) {
        auto item = std::move(fpItens.at(Posicao(indice)));
        fpItens.erase(fpItens.begin() + static_cast<std::ptrdiff_t>(Posicao(indice)));
        return item;
    }
    void Clear() { fpItens.clear(); }

    // Deep copy of every item.
    void Assign(const TOvraListaObjetos& origem) requires std::copy_constructible<T> {
        if (&origem == this)
            return;
        std::vector<std::unique_ptr<T>> copia;
        copia.reserve(origem.fpItens.size());
        for (const auto& item : origem.fpItens)
            copia.push_back(std::make_unique<T>(*item));
        fpItens = std::move(copia);
    }

    auto begin() { return fpItens.begin(); }
    auto end() { return fpItens.end(); }
    auto begin() const { return fpItens.begin(); }
    auto end() const { return fpItens.end(); }

private:
    std::size_t Posicao(int indice) const {
        if (indice < 0 || indice >= Count())
            throw std::out_of_range("TOvraListaObjetos: índice fora da lista");
        return static_cast<std::size_t>(indice);
    }

    std::vector<std::unique_ptr<T>> fpItens;
};
