/*
 * Gathers the lookup keys from the invoice and item rows once, in the constructor, and passes a
 * different subset of them to each tax's rule search. Later changes to either row do not reach an
 * existing object, so a changed invoice or item needs a new one.
 */
#include "invoice_items/RegrasImpostoItem.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

using namespace platform;

namespace {
// An absent column gives an invalid QVariant, which the callers' conversions turn into 0, an empty
// string or no date instead of an error.
QVariant valorNota(const db::Dataset& nota, const char* nome)
{
    db::Field* f = nota.findField(QString::fromLatin1(nome));
    return f ? f->value() : QVariant();
}
} // namespace

// The item's classification is read with fieldByName, not through the tolerant valorNota, because
// the column is required.
RegrasImpostoItem::RegrasImpostoItem(const db::Dataset& nota, const db::Dataset& item)
    : m_categoria(valorNota(nota, "SEQUENCIAL_CATEGORIA_ENTRADA").toInt()),
      m_entrada(valorNota(nota, "DATA_ENTRADA").toDateTime()),
      m_ufParte(valorNota(nota, "UF_CLIENTE_FORNECEDOR").toString()),
      m_ufEmpresa(valorNota(nota, "UF_EMPRESA").toString()),
      m_classificacao(int(item.fieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).asInteger()))
{
    // The party's classification comes from the party in the header, not from the list's
    // derived columns, which a header not stored yet does not have.
    m_parte = ClassificacaoParteNota(m_categoria, valorNota(nota, "CODIGO_FORNECEDOR").toDouble(),
                                     valorNota(nota, "CODIGO_CLIENTE").toDouble());
    m_entidade = int(EntidadeDaNota(nota));
}

// With supplier 12 and customer 7 only supplier 12 is matched; with supplier 0 or null, customer 7
// is. The ordering makes the lowest entity id come first if several match, and no match converts
// to 0.
double RegrasImpostoItem::EntidadeDaNota(const db::Dataset& nota)
{
    const double fornecedor = valorNota(nota, "CODIGO_FORNECEDOR").toDouble();
    const QVariant entidade = db::mainConnection().scalar(
        QStringLiteral("SELECT E.ID_ENTIDADE FROM KORVA_VEN.ENTIDADE E"
                       " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = E.ID_ENTIDADE"
                       " LEFT JOIN KORVA_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE"
                       " WHERE (:1 <> 0 AND F.CODIGO_FORNECEDOR = :1) OR (:1 = 0 AND C.CODIGO_CLIENTE = :2)"
                       " ORDER BY E.ID_ENTIDADE"),
        {fornecedor, valorNota(nota, "CODIGO_CLIENTE").toDouble()});
    return entidade.toDouble();
}

// The only lookup that uses the two states and the party's nature; the entity plays no part in it.
TRetornaRegra RegrasImpostoItem::ICMS() const
{
    return BuscaRegraICMS(m_categoria, m_ufParte, m_ufEmpresa, m_parte.natureza, m_parte.enquadramento, m_classificacao,
                          m_entrada);
}

TRetornaRegra RegrasImpostoItem::IPI() const { return BuscaRegraIPI(m_categoria, m_classificacao, m_entidade, m_entrada); }

// Uses both the party's enquadramento and its entity, whereas IPI takes the entity alone.
TRetornaRegra RegrasImpostoItem::PISCOFINS() const
{
    return BuscaRegraPISCOFINS(m_categoria, m_classificacao, m_parte.enquadramento, m_entidade, m_entrada);
}
