// What the save of the third mapping window writes beside the invoice: the documents a CT-e
// refers to, and the import parameter of a CT-e's service description.
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/NucleoDePara.h"

#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"

using namespace platform;
using namespace xml_import;

// Writes two kinds of record that go with a saved invoice: links to the documents the CT-e refers
// to, and parameters that tie a service description to a material and its taxes. The links are
// inserted for a given invoice number, and only when the entry category asks for them. For the
// parameters, abreParametrosCte looks up a description within the category, and gravaParametrosCte
// uses it both to find out which descriptions are still unknown and to leave the query open on the
// saved item's description.
void NucleoDePara::gravaDocumentosReferenciados(double SequencialNota)
{
    const QVariant relaciona =
        conexao().scalar(QStringLiteral("SELECT relacionar_documentos FROM korva_mat.categoria_nota_entrada"
                                        " WHERE sequencial_categoria_entrada = :1"),
                         {SeqCategoriaEntrada()});
    // A category that is not found or has a null flag reads as 0, so nothing is written for it.
    if (relaciona.toInt() != 1)
        return;
    db::MemTable& r = m_RxMemoryDocRelacionados;
    if (!r.active() || r.isEmpty())
        return;
    r.post();
    for (r.first(); !r.eof(); r.next()) {
        // Declared inside the loop so that each document starts with empty values; whatever a
        // branch below does not set goes into the insert empty and is not carried over from the
        // previous document.
        QVariant tipo, modelo, chave, entrada, saida, produtor, serie, numero, data;
        const QString chaveDoc = r[QStringLiteral("chaveacesso")].asString().trimmed();
        const QString mod = r[QStringLiteral("Mod")].asString().trimmed();
        const double nota = r[QStringLiteral("Nota")].asFloat();
        const QString numeroTexto = QString::number(nota, 'f', 0);
        // Marks the document as unlinked, type "I", and keeps its series, number and date as the
        // only way to identify it. A modelo set earlier is kept too.
        auto semLigacao = [&] {
            tipo = QStringLiteral("I");
            serie = r[QStringLiteral("serie")].asString();
            numero = nota;
            data = r[QStringLiteral("DataEmissao")].asString();
        };
        if (!chaveDoc.isEmpty()) {
            // The company's own NF-e of that key: the last one found.
            const auto notas = linhas(QStringLiteral("SELECT tipo_documento, sequencial_nota FROM korva_nfe.nota_fiscal"
                                                     " WHERE chave_acesso = :1 AND codigo_empresa = :2"),
                                      {chaveDoc, CodigoEmpresa});
            if (notas.empty()) {
                tipo = QStringLiteral("I");
            } else {
                const QVariantMap& n = notas.back();
                modelo = QStringLiteral("NFE");
                chave = chaveDoc;
                // Type 1 fills the outgoing invoice column with "S"; any other type, a null one
                // included, fills the incoming column with "E".
                if (n.value(QStringLiteral("TIPO_DOCUMENTO")).toInt() != 1) {
                    tipo = QStringLiteral("E");
                    entrada = n.value(QStringLiteral("SEQUENCIAL_NOTA"));
                } else {
                    tipo = QStringLiteral("S");
                    saida = n.value(QStringLiteral("SEQUENCIAL_NOTA"));
                }
            }
        } else if (mod == QStringLiteral("1") || mod == QStringLiteral("01") || mod == QStringLiteral("4")
                   || mod == QStringLiteral("04")) {
            // The last character is enough because the condition above admits just four values:
            // "1" and "01" give NF, "4" and "04" give NFP.
            modelo = mod.endsWith(QLatin1Char('1')) ? QStringLiteral("NF") : QStringLiteral("NFP");
            // A rural producer's paper invoice by day, kind, number and series, and by its
            // value when the document states one.
            const QString valor = r[QStringLiteral("Valor")].asString().trimmed();
            QString sql = QStringLiteral("SELECT id_nota_fiscal_produtor FROM korva_pec.nota_fiscal_produtor"
                                         " WHERE TRUNC(data_emissao) = TO_DATE(:1, 'DD/MM/YYYY') AND especie = :2"
                                         "   AND numero_nota_fiscal_produtor = :3 AND serie = :4 AND chave_acesso IS NULL");
            std::vector<QVariant> v{r[QStringLiteral("DataEmissao")].asString(), r[QStringLiteral("especie")].asString(),
                                    numeroTexto, r[QStringLiteral("serie")].asString()};
            // The fifth condition and its value are added together so that placeholders and values
            // stay equal in number. A value of "0" counts as not stated, and the search then goes
            // by the other four.
            if (valor != QStringLiteral("0")) {
                sql += QStringLiteral(" AND valor_total = :5");
                v.push_back(valorDocumento(valor, QStringLiteral("infDoc / infNF / vNF")));
            }
            const auto produtores = linhas(sql + QStringLiteral(" ORDER BY id_nota_fiscal_produtor"), v);
            if (produtores.empty()) {
                semLigacao();
            } else {
                tipo = QStringLiteral("R");
                // With the rows ordered by id, the last one is the highest id when several
                // invoices match.
                produtor = produtores.back().value(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"));
            }
        } else if (!Geracao.outroModeloSemDados) {
            // Any other model without key cannot be linked: kept as unresolved with its data.
            semLigacao();
        }
        // Runs for linked and unlinked documents alike. When outroModeloSemDados is on, a document
        // of another model without key gets a row with nothing but its own id and the invoice's.
        conexao().execute(
            QStringLiteral("INSERT INTO korva_mat.nota_entrada_documentos (id_nota_entrada_documentos, sequencial_nota_entrada,"
                           " nota_entrada_relacionada, nota_saida_relacionada, chave_acesso, id_nota_fiscal_produtor, tipo, modelo,"
                           " numero_documento, serie, data_emissao)"
                           " VALUES (:1, :2, :3, :4, :5, :6, :7, :8, :9, :10, TO_DATE(:11, 'DD/MM/YYYY'))"),
            {ProximoSequencial(QStringLiteral("korva_mat.sq_nota_entrada_documentos")), SequencialNota, entrada, saida, chave,
             produtor, tipo, modelo, numero, serie, data});
    }
}

// Opens m_Q_parametros_cte on the category's parameter for a description, ignoring case, and
// leaves it open for the caller to read. An empty result means that the description has no
// parameter yet.
void NucleoDePara::abreParametrosCte(const QString& descricao)
{
    db::Query& q = m_Q_parametros_cte;
    q.close();
    // The text is built on the first call and reused, so the choice between JOIN and LEFT JOIN is
    // settled then; a later change of parametroCteSemMaterial has no effect while the text is
    // there.
    if (q.sql().isEmpty())
        q.sql().add(QStringLiteral(
            "SELECT p.id_parametro_import_xml_cte, p.sequencial_categoria_entrada, p.material_descricao_de, p.codigo_material,"
            "       p.unidade_medida, p.cst_icms, p.aliquota_icms, p.cst_ipi, p.aliquota_ipi, p.cst_pis_cofins, p.aliquota_pis,"
            "       p.aliquota_cofins, REPLACE(m.nome, 'Ç', 'C') nome_material, m.aplicacao_direta, m.id_classificacao_fiscal"
            "  FROM korva_mat.parametro_import_xml_cte p")
                    // A parameter whose material is gone is still the description's parameter
                    // where the window says so: the material step tells the material is missing.
                    + (Geracao.parametroCteSemMaterial ? QStringLiteral("  LEFT JOIN") : QStringLiteral("  JOIN"))
                    + QStringLiteral(" korva_mat.material m ON m.codigo_material = p.codigo_material"
                                     " WHERE p.sequencial_categoria_entrada = :categoria"
                                     " AND UPPER(p.material_descricao_de) = UPPER(:descricao)"));
    // Without a category on the window, the search falls back to the previous one held in
    // m_old_Categoria.
    q.paramByName(QStringLiteral("categoria")).setValue(SeqCategoriaEntrada().isValid() ? SeqCategoriaEntrada()
                                                                                        : QVariant(m_old_Categoria));
    q.paramByName(QStringLiteral("descricao")).setAsString(descricao);
    q.open();
}

void NucleoDePara::gravaParametrosCte()
{
    // The item just written is the save's current working row; a description the
    // category already has a parameter for is left as it is. Every item is looked up anew
    // (no flag kept between saves or items), so each new description of a save is learnt:
    // the description of every component line merged into this item, each its own.
    db::MemTable& a = m_RxMemoryDataAux;
    // The item's own description must stay first in the list, since the last line of this method
    // reopens the query with front().
    QStringList descricoes{a[QStringLiteral("ProdutoDescricao")].asString()};
    if (m_RxMemoryData.active() && !m_RxMemoryData.isEmpty()) {
        const db::Bookmark atual = m_RxMemoryData.bookmark();
        const QString material = a[QStringLiteral("ProdutoPara")].asString();
        for (m_RxMemoryData.first(); !m_RxMemoryData.eof(); m_RxMemoryData.next()) {
            const QString d = m_RxMemoryData[QStringLiteral("ProdutoDescricao")].asString();
            // Collects the other lines mapped to the same material, leaving out blank
            // descriptions. Duplicates are dropped without regard to case, as the lookup does:
            // "Frete", "FRETE" and "Pedagio" leave two entries.
            if (m_RxMemoryData[QStringLiteral("ProdutoPara")].asString() == material && !d.trimmed().isEmpty()
                && !descricoes.contains(d, Qt::CaseInsensitive))
                descricoes << d;
        }
        // The scan moved the cursor of the item table, so it goes back to the line it was on.
        m_RxMemoryData.gotoBookmark(atual);
    }
    // The rates recorded for the saved item come first; the working row's own rates serve when
    // none were recorded.
    const AliquotasItem aliquotas = m_AliquotasItemGravado
        ? *m_AliquotasItemGravado
        : AliquotasItem{a[QStringLiteral("AliquotaIcms")].asFloat(), a[QStringLiteral("AliquotaIPI")].asFloat(),
                        a[QStringLiteral("AliquotaPis")].asFloat(), a[QStringLiteral("AliquotaCofins")].asFloat()};
    const db::Field* pis = a.findField(QStringLiteral("PisPara"));
    // PIS and COFINS share one column. The PIS code is used when the field exists and is filled,
    // otherwise the COFINS code.
    const QString cstPisCofins = pis && !pis->asString().isEmpty() ? pis->asString() : a[QStringLiteral("CofinsPara")].asString();
    for (const QString& descricao : descricoes) {
        abreParametrosCte(descricao);
        // An existing parameter is not overwritten, so its material and rates stay as they are
        // even if this item was saved with others.
        if (!m_Q_parametros_cte.isEmpty())
            continue;
        conexao().execute(
            QStringLiteral("INSERT INTO korva_mat.parametro_import_xml_cte (id_parametro_import_xml_cte, sequencial_categoria_entrada,"
                           " material_descricao_de, codigo_material, unidade_medida, cst_icms, aliquota_icms, cst_ipi, aliquota_ipi,"
                           " cst_pis_cofins, aliquota_pis, aliquota_cofins) VALUES (:1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, :12)"),
            {ProximoSequencial(QStringLiteral("korva_mat.sq_parametro_import_xml_cte")), SeqCategoriaEntrada(), descricao.toUpper(),
             a[QStringLiteral("ProdutoPara")].asString(), a[QStringLiteral("UnidadeMaterial")].asString(),
             a[QStringLiteral("IcmsPara")].asString(), aliquotas.icms, a[QStringLiteral("IpiPara")].asString(), aliquotas.ipi,
             cstPisCofins, aliquotas.pis, aliquotas.cofins});
    }
    // The loop leaves the query on the last description checked. Opening it again puts it on the
    // item's own description and picks up a parameter inserted just now.
    abreParametrosCte(descricoes.front());
}
