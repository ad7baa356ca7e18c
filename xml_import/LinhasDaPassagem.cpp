/*
 * Turns the document's values into what the rows of a mapping pass hold: it splits a CT-e's tax
 * over its freight lines, writes an NF-e item's amounts into the row in hand, and finds the
 * issuer's supplier codes. Those codes are read through the pass's shared answers, and
 * listaDeValores builds the placeholders for binding them in later statements.
 */
#include "xml_import/LinhasDaPassagem.h"
#include "xml_import/RespostasDaPassagem.h"

#include <QStringList>

namespace xml_import {

PartesIcmsCte partesIcmsCte(const std::vector<double>& valores, double baseTotal, double valorTotal, double semSoma)
{
    double soma = 0;
    for (double v : valores)
        soma += v;
    // Values that add up to zero fall back on semSoma; if that is zero too, each line but the last
    // gets 0 and the last takes the whole amount.
    const double denominador = soma != 0 ? soma : semSoma;
    PartesIcmsCte p;
    double baseAcumulada = 0, valorAcumulado = 0;
    for (size_t i = 0; i < valores.size(); ++i) {
        // The last line takes what rounding left over. With three lines of 30 and a base of 100,
        // the first two get 33.33 each and the last 100 - 66.66 = 33.34.
        if (i + 1 == valores.size()) {
            p.base.push_back(cents(baseTotal - baseAcumulada));
            p.valor.push_back(cents(valorTotal - valorAcumulado));
        } else {
            const double fatia = denominador != 0 ? valores[i] / denominador : 0;
            p.base.push_back(cents(baseTotal * fatia));
            p.valor.push_back(cents(valorTotal * fatia));
            baseAcumulada += p.base.back();
            valorAcumulado += p.valor.back();
        }
    }
    return p;
}

void valoresItemNFe(CamposDoConjunto& campos, const ItemNFe& prod, qint64 idItem, const QString& item,
                    bool vazioRecusado)
{
    const auto valor = vazioRecusado ? valorDocumentoObrigatorio : valorDocumento;
    auto membro = [&item](const char* m) { return item + QStringLiteral(" / prod / ") + QString::fromLatin1(m); };
    // An absent optional amount leaves its column untouched instead of writing 0, so vazioRecusado
    // has no bearing on these three.
    auto seTexto = [&](const char* coluna, const QString& valor, const char* m) {
        if (!valor.isEmpty())
            campos(coluna).setAsFloat(valorDocumento(valor, membro(m)));
    };
    campos("ProdutoDe").setAsString(prod.cProd);
    campos("ProdutoDescricao").setAsString(prod.xProd);
    campos("id_item").setAsInteger(idItem);
    campos("ProdutoQtde").setAsFloat(valor(prod.qCom, membro("qCom")));
    campos("UnidadeMedida").setAsString(prod.uCom);
    campos("ProdutoUnitario").setAsFloat(valor(prod.vUnCom, membro("vUnCom")));
    campos("ProdutoValor").setAsFloat(valor(prod.vProd, membro("vProd")));
    seTexto("ValorFrete", prod.vFrete, "vFrete");
    seTexto("DescontoItem", prod.vDesc, "vDesc");
    // The insurance (vSeg) with the other costs: vNF counts both, the item has one column.
    seTexto("DespesasAcessorias", despesasComSeguro(prod.vOutro, prod.vSeg), "vOutro");
}

std::vector<QVariant> fornecedoresDoEmitente(const QString& cnpj)
{
    // CGC is kept formatted: compared by its digits.
    return primeiraColuna(respostasDaPassagem(),
                          QStringLiteral("SELECT f.codigo_fornecedor FROM korva_mat.fornecedor f"
                                         " WHERE korva.so_numero(f.cgc) = korva.so_numero(:1) ORDER BY f.codigo_fornecedor"),
                          {cnpj});
}

QString listaDeValores(int quantos, int primeiro)
{
    // For two values from the second, this gives " IN (:2, :3)". quantos must be at least 1, since
    // zero would leave the parentheses empty.
    QStringList m;
    for (int i = 0; i < quantos; ++i)
        m << QStringLiteral(":%1").arg(primeiro + i);
    return QStringLiteral(" IN (%1)").arg(m.join(QStringLiteral(", ")));
}

} // namespace xml_import
