#pragma once
// What the item editor's opening decides from the rows, with no window: whether the item is
// new or stored, what the invoice's situation allows, what a new item is given, and which
// lower tabs the item and its category show. Every answer reads the rows when it is asked, so
// the editor asks each at the point of its show where it needs it.
//
//     AberturaItemEntrada abertura(item, nota, categoria);
//     if (abertura.Travada()) ...              // the window locks its panels and buttons
//     abertura.ZeraItemSoValor(soValor);       // a new item only: a stored one is never changed
//
// `item`: the item row (in insert for a new item, in edit for a stored one); `nota`: the
// invoice row; `categoria`: the invoice's category row (korva_mat.categoria_nota_entrada),
// closed or empty when there is none. A column absent from the invoice or the category reads
// as null.
#include <QString>
#include <QVariant>

namespace platform::db { class Dataset; }

class AberturaItemEntrada {
public:
    AberturaItemEntrada(platform::db::Dataset& item, const platform::db::Dataset& nota,
                        const platform::db::Dataset& categoria);

    // A stored item is opened in edit; anything else is a new item.
    bool Guardado() const;
    bool Novo() const { return !Guardado(); }

    // The invoice's situation, its first letter in upper case ("" without one).
    static QString SituacaoDaNota(const platform::db::Dataset& nota);
    // Cancelled, closed, awaiting analysis or denied (C, F, O, R): the tax areas stay closed.
    static bool SituacaoFechada(const QString& situacao);
    // Closed or awaiting analysis (F, O): nothing of the item can be saved.
    static bool SituacaoTravada(const QString& situacao);
    QString Situacao() const { return SituacaoDaNota(m_nota); }
    bool Fechada() const { return SituacaoFechada(Situacao()); }
    bool Travada() const { return SituacaoTravada(Situacao()); }

    // An item of value only: a category that moves no stock, on an invoice without delivered
    // orders and without bulletins.
    static bool SoValor(bool categoriaComEstoque, bool temOrdemEntregue, bool temBoletim);

    // What a new item is given (a stored item is left as it is): its quantities, price and
    // discounts zeroed when it is of value only; the use "C" when it has none; no boxes when
    // the stock quantity is typed (only while the row is in edit or insert).
    void ZeraItemSoValor(bool soValor);
    void UtilizacaoPadrao();
    void LimpaCaixas();

    // The lower tabs: the financial distribution (the category distributes the items, or the
    // item is of direct application); batches (the item's material uses them, the invoice is
    // no transfer, and is not cancelled, denied or awaiting analysis); the box quantity (the
    // category counts boxes); import data (an import category).
    bool AbaDistribuicao() const;
    bool AbaLotes() const;
    bool UsaCaixas() const;
    bool AbaImportacao() const;
    // The category's asset control (1 shows the asset tab) and, with it, the first letter of
    // its operation ("" without asset control).
    int ControlePatrimonial() const;
    QString OperacaoPatrimonial() const;

    // A stored item of a returned invoice (origin "R"), in a category without boxes and outside
    // grid purchases, opens on its batches when their tab is shown.
    bool ComecaNosLotes(bool abaLotesVisivel) const;

private:
    QVariant categoria(const char* coluna) const;
    QVariant nota(const char* coluna) const;

    platform::db::Dataset& m_item;
    const platform::db::Dataset& m_nota;
    const platform::db::Dataset& m_categoria;
};
