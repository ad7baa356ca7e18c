/*
 * Decides how the item editor opens from three rows it holds by reference, so the datasets must
 * outlive the object. The item's dataset state separates stored from new and gates the methods
 * that write, while the invoice's situation letter drives the locks and the batch tab. Category
 * flags go through one reader that turns a missing row into null, which then counts as 0 or an
 * empty text.
 */
#include "invoice_items/AberturaItemEntrada.h"

#include "shell/U_KORVA.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

using namespace platform;

AberturaItemEntrada::AberturaItemEntrada(db::Dataset& item, const db::Dataset& nota, const db::Dataset& categoria)
    : m_item(item), m_nota(nota), m_categoria(categoria)
{
}

QVariant AberturaItemEntrada::categoria(const char* coluna) const
{
    // A closed or empty category yields null, so toInt gives 0 and the category's flags read as
    // off. The invoice reader below has no such test and expects an open row.
    db::Field* f = !m_categoria.active() || m_categoria.isEmpty() ? nullptr : m_categoria.findField(QString::fromLatin1(coluna));
    return f ? f->value() : QVariant();
}

QVariant AberturaItemEntrada::nota(const char* coluna) const
{
    db::Field* f = m_nota.findField(QString::fromLatin1(coluna));
    return f ? f->value() : QVariant();
}

// A stored row that is only being browsed also counts as new, so the row must be put in edit
// before this is asked.
bool AberturaItemEntrada::Guardado() const { return m_item.state() == db::DatasetState::Edit; }

QString AberturaItemEntrada::SituacaoDaNota(const db::Dataset& nota)
{
    db::Field* f = nota.findField(QStringLiteral("SITUACAO"));
    return f ? f->asString().left(1).toUpper() : QString();
}

// The comparison is with one capital letter, as SituacaoDaNota returns it; "f" or a whole word
// would match nothing. C and R are closed here but not locked: "C" makes Fechada true and Travada
// false.
bool AberturaItemEntrada::SituacaoFechada(const QString& s) { return s == u"C" || s == u"F" || s == u"O" || s == u"R"; }

bool AberturaItemEntrada::SituacaoTravada(const QString& s) { return s == u"F" || s == u"O"; }

bool AberturaItemEntrada::SoValor(bool categoriaComEstoque, bool temOrdemEntregue, bool temBoletim)
{
    return !categoriaComEstoque && !temOrdemEntregue && !temBoletim;
}

void AberturaItemEntrada::ZeraItemSoValor(bool soValor)
{
    if (!soValor || !Novo())
        return;
    for (const char* f : {"QUANTIDADE_CAIXA", "QUANTIDADE_CONVERSAO", "QUANTIDADE_UND", "VALOR_UNITARIO_ITEM",
                          "PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM"})
        m_item.fieldByName(QString::fromLatin1(f)).setAsFloat(0);
}

void AberturaItemEntrada::UtilizacaoPadrao()
{
    db::Field& utilizacao = m_item.fieldByName(QStringLiteral("UTILIZACAO"));
    if (Novo() && db::isBlank(utilizacao.value()))
        utilizacao.setAsString(QStringLiteral("C"));
}

void AberturaItemEntrada::LimpaCaixas()
{
    // Novo() is also true while browsing, when a field cannot be written, hence the second test.
    // The boxes become null, not 0 as in ZeraItemSoValor.
    if (Novo() && m_item.isEditing())
        m_item.fieldByName(QStringLiteral("QUANTIDADE_CAIXA")).clear();
}

bool AberturaItemEntrada::AbaDistribuicao() const
{
    // Any category value other than 0 shows the tab, while the item's own flag must be exactly 1;
    // either is enough.
    return categoria("OBJETO_CUSTO_ITEM_NOTA_ENTRADA").toInt() != 0
           || m_item.fieldByName(QStringLiteral("APLICACAO_DIRETA")).asInteger() == 1;
}

bool AberturaItemEntrada::AbaLotes() const
{
    const QString situacao = Situacao();
    // F is not excluded, so a closed invoice still shows its batches although its item is locked.
    return m_item.fieldByName(QStringLiteral("UTILIZA_LOTE_VALIDADE")).asString() == u"S" && nota("TRANSFERENCIA").toInt() == 0
           && situacao != u"C" && situacao != u"R" && situacao != u"O";
}

bool AberturaItemEntrada::UsaCaixas() const { return categoria("UTILIZA_QUANTIDADE_CAIXA").toInt() == 1; }

bool AberturaItemEntrada::AbaImportacao() const { return categoria("IMPORTACAO").toInt() == 1; }

int AberturaItemEntrada::ControlePatrimonial() const { return categoria("CONTROLE_PATRIMONIAL").toInt(); }

QString AberturaItemEntrada::OperacaoPatrimonial() const
{
    return ControlePatrimonial() == 1 ? categoria("OPERACAO_CONTROLE_PATRIMONIAL").toString().left(1) : QString();
}

bool AberturaItemEntrada::ComecaNosLotes(bool abaLotesVisivel) const
{
    // The column is looked up before fieldByName asks for it, so an invoice row without ORIGEM
    // simply answers false.
    return Guardado() && !UsaCaixas() && LeConfiguracao(QStringLiteral("COMPRA_GRADE")).toInt() != 1
           && m_nota.findField(QStringLiteral("ORIGEM")) && m_nota.fieldByName(QStringLiteral("ORIGEM")).asString() == u"R"
           && abaLotesVisivel;
}
