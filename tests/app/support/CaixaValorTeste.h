#pragma once

// Typing into an amount box after a click somewhere in it: the places an operator's mouse leaves the
// caret, and the keys with what the box must show after each.

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

// A point of the box whose click leaves the caret at `posicao` of its text.
inline QPoint PontoDaPosicao(QLineEdit& caixa, int posicao) {
    for (int x = 0; x < caixa.width(); ++x)
        if (caixa.cursorPositionAt(QPoint(x, caixa.height() / 2)) == posicao)
            return {x, caixa.height() / 2};
    ADD_FAILURE() << "no point of the box puts the caret at " << posicao;
    return {caixa.width() - 2, caixa.height() / 2};
}

struct CliqueNaCaixa {
    const char* onde;
    std::function<QPoint(QLineEdit&)> ponto;
};

inline const std::vector<CliqueNaCaixa>& CliquesNaCaixa() {
    static const std::vector<CliqueNaCaixa> cliques = {
        {"the left margin", [](QLineEdit& c) { return QPoint(2, c.height() / 2); }},
        {"the middle", [](QLineEdit& c) { return QPoint(c.width() / 2, c.height() / 2); }},
        {"after the first digit", [](QLineEdit& c) { return PontoDaPosicao(c, 1); }},
        {"before the comma",
         [](QLineEdit& c) { return PontoDaPosicao(c, static_cast<int>(c.text().indexOf(','))); }},
    };
    return cliques;
}

struct TeclaNaCaixa {
    Qt::Key tecla;
    char texto; // 0 for a key without text
    const char* mostrado;
};

// "1", "2", "3" shift in as cents; Backspace takes the last digit; two zeros multiply by a hundred
// only because they are typed.
inline const std::vector<TeclaNaCaixa>& TeclasNaCaixa() {
    static const std::vector<TeclaNaCaixa> teclas = {
        {Qt::Key_1, '1', "0,01"},       {Qt::Key_2, '2', "0,12"}, {Qt::Key_3, '3', "1,23"},
        {Qt::Key_Backspace, 0, "0,12"}, {Qt::Key_0, '0', "1,20"}, {Qt::Key_0, '0', "12,00"},
    };
    return teclas;
}

// Clicks where `clique` says before every key and checks what the box shows after it.
inline void DigitarClicando(QLineEdit& caixa, const CliqueNaCaixa& clique) {
    for (const auto& t : TeclasNaCaixa()) {
        QTest::mouseClick(&caixa, Qt::LeftButton, Qt::NoModifier, clique.ponto(caixa));
        if (t.texto != 0)
            QTest::keyClick(&caixa, t.texto);
        else
            QTest::keyClick(&caixa, t.tecla);
        ASSERT_EQ(caixa.text().toStdString(), t.mostrado) << "clicking " << clique.onde;
    }
}

} // namespace testsupport
