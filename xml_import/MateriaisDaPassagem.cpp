/*
 * Answers in advance, with a few range reads, the questions the mapping steps would otherwise ask
 * one item at a time about materials. The sql... functions hold the steps' own statements;
 * antecipaMateriais reads the links, materials, conversions and factors in bulk, rebuilds the row
 * each of those statements would give and stores it under that statement's text and values. It
 * must therefore run before the steps ask. Whatever is ambiguous is not stored, so the step runs
 * its own statement. A change to a statement's columns, filters or placeholders has to be repeated
 * in the bulk read that stands in for it.
 */
#include "xml_import/MateriaisDaPassagem.h"
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/LinhasDaPassagem.h"

#include "platform/db/Connection.h"

#include <map>
#include <optional>
#include <set>

namespace xml_import {

// The supplier's code is :1 and the suppliers start at :2, so two suppliers give "IN (:2, :3)".
// The count must be at least 1. The cache is thread_local and so needs no lock.
QString sqlVinculoMaterial(int fornecedores)
{
    // Built once per number of suppliers: the pass asks for it at every item.
    thread_local std::map<int, QString> feitas;
    if (const auto it = feitas.find(fornecedores); it != feitas.end())
        return it->second;
    return feitas[fornecedores] = QStringLiteral("SELECT mf.codigo_material, m.id_classificacao_fiscal, mf.codigo_fornecedor"
                          "  FROM korva_mat.material_fornecedor mf"
                          "  JOIN korva_mat.material m ON m.codigo_material = mf.codigo_material"
                          " WHERE mf.codigo_material_fornecedor = :1 AND mf.codigo_fornecedor")
        + listaDeValores(fornecedores, 2);
}

const QString& sqlMaterialLivre()
{
    // The values go in as the document's unit (:1), then the material (:2), though :2 comes first
    // in the text. unidade_documento is null when the material has no conversion registered for
    // that unit, and a material whose situacao is not 'D' gives no row at all.
    static const QString s = QStringLiteral(
        "SELECT m.nome, m.codigo_unidade_medida,"
        "       (SELECT MIN(c.unidade_medida_conversao) FROM korva_mat.conversao_unidade c"
        "          JOIN korva_mat.unidade_medida u ON u.codigo_unidade_medida = c.unidade_medida_conversao"
        "         WHERE c.codigo_material = :2 AND u.codigo_unidade_medida = :1) unidade_documento"
        "  FROM korva_mat.v_material m WHERE m.codigo_material = :2 AND m.situacao = 'D'");
    return s;
}

const QString& sqlAplicacaoDireta()
{
    static const QString s = QStringLiteral("SELECT aplicacao_direta FROM korva_mat.material WHERE codigo_material = :1");
    return s;
}

const QString& sqlDestinoMaterial()
{
    // No row comes back when the material's warehouse is not among the company's, even though the
    // material exists. The DA_EMPRESA column of the bulk read reproduces this condition.
    static const QString s = QStringLiteral(
        "SELECT m.aplicacao_direta, m.codigo_almoxarifado FROM korva_mat.material m"
        " WHERE m.codigo_material = :1 AND m.codigo_almoxarifado IN"
        "   (SELECT a.codigo_almoxarifado FROM korva_mat.v_almoxarifado a WHERE a.codigo_empresa = :2)");
    return s;
}

const QString& sqlFatorConversao()
{
    static const QString s = QStringLiteral("SELECT FATOR_CONVERSAO FROM KORVA_MAT.V_CONVERSAO_UNIDADE"
                                            " WHERE CODIGO_MATERIAL = :1 AND UNIDADE_MEDIDA_CONVERSAO = :2");
    return s;
}

const QString& sqlUnidadeDoMaterial()
{
    static const QString s = QStringLiteral("SELECT COUNT(*) quantas FROM korva_mat.conversao_unidade"
                                            " WHERE codigo_material = :1 AND unidade_medida_conversao = :2");
    return s;
}

namespace {

// The materials' codes in runs read with one statement each: a run's codes lie close enough
// together that the rows between them the run reads besides are few.
std::vector<std::pair<qlonglong, qlonglong>> faixas(const std::vector<qlonglong>& ordenados)
{
    // The codes must be in ascending order. A run closes when its width exceeds four times the
    // codes already in it plus 256: for 10, 20 and 5000, the gap of 10 is within 260, but 4990 is
    // over 264, so the runs are 10 to 20 and 5000 to 5000. An empty list gives no runs.
    std::vector<std::pair<qlonglong, qlonglong>> r;
    size_t inicio = 0;
    for (size_t i = 1; i <= ordenados.size(); ++i) {
        const bool fecha = i == ordenados.size()
            || ordenados[i] - ordenados[inicio] > 4 * qlonglong(i - inicio) + 256;
        if (fecha) {
            // The code at i opened the gap, so the run ends at the one before it and the next run
            // starts at i. The extra turn with i equal to the size closes the last run.
            r.emplace_back(ordenados[inicio], ordenados[i - 1]);
            inicio = i;
        }
    }
    return r;
}

} // namespace

std::vector<QVariantMap> emFaixas(const QString& sql, const std::vector<QVariant>& antes, const std::vector<qlonglong>& codigos)
{
    // The statement must number its placeholders with the values of antes first and the two bounds
    // of the run last. The rows include materials that merely lie between the bounds, so the
    // caller has to filter them by code.
    std::vector<QVariantMap> r;
    for (const auto& [de, ate] : faixas(codigos)) {
        auto st = conexao().prepare(sql);
        for (size_t i = 0; i < antes.size(); ++i)
            st->bind(int(i), antes[i]);
        st->bind(int(antes.size()), de);
        st->bind(int(antes.size()) + 1, ate);
        st->execute();
        // The columns' names once for all the rows (upper case, as primeiraLinha gives them).
        QStringList nomes;
        for (int c = 0; c < st->columnCount(); ++c)
            nomes << st->columnName(c).toUpper();
        while (st->next()) {
            QVariantMap l;
            // A null column is stored as an invalid QVariant, so the isNull tests made later on
            // these rows hold.
            for (int c = 0; c < nomes.size(); ++c)
                l.insert(nomes[c], st->isNull(c) ? QVariant() : st->value(c));
            r.push_back(std::move(l));
        }
    }
    return r;
}

std::optional<qlonglong> numeroDoCodigo(const QString& codigo)
{
    // Only a text that is exactly how the number is written passes: "123" gives 123, while "007"
    // is refused because 7 is written "7". Otherwise the number could not stand for the text used
    // in the answers' keys.
    bool ok = false;
    const qlonglong n = codigo.toLongLong(&ok);
    if (!ok || QString::number(n) != codigo)
        return std::nullopt;
    return n;
}

namespace {

qlonglong numero(const QVariant& v) { return v.toLongLong(); }

void guarda(RespostasDaPassagem& r, const QString& sql, const std::vector<QVariant>& valores, std::optional<QVariantMap> linha)
{
    // A nullopt row records that the statement finds nothing, which is an answer too. emplace
    // keeps an answer already stored under the same key.
    r.linhas.emplace(chaveDaResposta(sql, valores), std::move(linha));
}

// The supplier's links of the items' codes: each code with one link or none is answered.
std::map<QString, QVariantMap> vinculos(RespostasDaPassagem& r, const std::vector<QVariant>& fornecedores,
                                        const std::vector<MaterialDoItem>& itens)
{
    std::set<QString> codigos;
    for (const MaterialDoItem& i : itens)
        if (!i.codigo.isEmpty())
            codigos.insert(i.codigo);
    if (codigos.empty())
        return {};
    // One run from the least code to the greatest (in the order of their UTF-8 bytes, the
    // embedded database's): the codes of the rows it reads are matched exactly.
    QByteArray menor = codigos.begin()->toUtf8(), maior = menor;
    // The least and greatest are searched for by bytes because the set orders QString by UTF-16
    // units, which differs from UTF-8 order for characters outside the basic plane.
    for (const QString& c : codigos) {
        const QByteArray b = c.toUtf8();
        if (b < menor)
            menor = b;
        if (maior < b)
            maior = b;
    }
    std::map<QString, std::vector<QVariantMap>> achados;
    const int nf = int(fornecedores.size());
    // Here the suppliers come first and the two bounds last: with two suppliers the list is :1 and
    // :2 and the range :3 to :4.
    std::vector<QVariant> valores = fornecedores;
    valores.push_back(QString::fromUtf8(menor));
    valores.push_back(QString::fromUtf8(maior));
    for (QVariantMap& l : linhas(QStringLiteral("SELECT mf.codigo_material_fornecedor, mf.codigo_material, m.id_classificacao_fiscal,"
                                                "       mf.codigo_fornecedor"
                                                "  FROM korva_mat.material_fornecedor mf"
                                                "  JOIN korva_mat.material m ON m.codigo_material = mf.codigo_material"
                                                " WHERE mf.codigo_fornecedor")
                                     + listaDeValores(nf, 1)
                                     + QStringLiteral(" AND mf.codigo_material_fornecedor BETWEEN :%1 AND :%2").arg(nf + 1).arg(nf + 2),
                                 valores)) {
        // Taking the code out of the row leaves just the three columns sqlVinculoMaterial selects,
        // so the row can be stored as that statement's answer.
        QString codigo = l.take(QStringLiteral("CODIGO_MATERIAL_FORNECEDOR")).toString();
        if (codigos.count(codigo))
            achados[codigo].push_back(std::move(l));
    }
    const QString sql = sqlVinculoMaterial(nf);
    std::map<QString, QVariantMap> unicos;
    for (const QString& codigo : codigos) {
        // The key follows the order of sqlVinculoMaterial, the code and then the suppliers in the
        // order given; a step has to pass them in that same order to find the answer.
        std::vector<QVariant> chave{codigo};
        chave.insert(chave.end(), fornecedores.begin(), fornecedores.end());
        // A code found nowhere in the run is left to its own statement: the run's ends are in
        // the order of bytes, which a server's collation need not keep.
        const auto a = achados.find(codigo);
        // Only a code with exactly one link is stored. One linked to several materials or
        // suppliers is left to its own statement as well, and its item takes no part in the reads
        // that follow.
        if (a != achados.end() && a->second.size() == 1) {
            guarda(r, sql, chave, a->second.front());
            unicos.emplace(codigo, a->second.front());
        }
    }
    return unicos;
}

} // namespace

void antecipaMateriais(RespostasDaPassagem& r, const std::vector<QVariant>& fornecedores,
                       const std::vector<MaterialDoItem>& itens, double empresa, bool unidadeMaiuscula)
{
    // Without suppliers the IN list would be empty, and without items there is nothing to look up.
    if (fornecedores.empty() || itens.empty())
        return;
    const std::map<QString, QVariantMap> ligados = vinculos(r, fornecedores, itens);

    // The linked materials, by the code the steps give (the link's material as text), each
    // with the document's units of its items.
    const auto maiuscula = [unidadeMaiuscula](const QString& u) { return unidadeMaiuscula ? u.toUpper() : u; };
    std::map<qlonglong, QString> codigoDe;
    std::map<qlonglong, std::set<QString>> unidadesDoDocumento;
    for (const MaterialDoItem& i : itens) {
        const auto l = ligados.find(i.codigo);
        if (l == ligados.end())
            continue;
        const QString codigo = l->second.value(QStringLiteral("CODIGO_MATERIAL")).toString();
        const auto n = numeroDoCodigo(codigo);
        if (!n)
            continue;
        // Several items may lead to one material: it is kept once, and its set gathers their
        // different units, so each pair of material and unit is worked out a single time.
        codigoDe.emplace(*n, codigo);
        unidadesDoDocumento[*n].insert(i.unidade);
    }
    if (codigoDe.empty())
        return;
    std::vector<qlonglong> materiais;
    for (const auto& [n, codigo] : codigoDe)
        materiais.push_back(n);   // in order: the map keeps them so

    std::map<qlonglong, std::vector<QVariantMap>> livres, cadastros, conversoes, fatores;
    const auto porMaterial = [&codigoDe](std::map<qlonglong, std::vector<QVariantMap>>& em, std::vector<QVariantMap> ls) {
        for (QVariantMap& l : ls) {
            // Groups the rows by material and drops those of materials that only happened to lie
            // inside a run.
            const qlonglong n = numero(l.take(QStringLiteral("CODIGO_MATERIAL")));
            if (codigoDe.count(n))
                em[n].push_back(std::move(l));
        }
    };
    porMaterial(livres, emFaixas(QStringLiteral("SELECT m.codigo_material, m.nome, m.codigo_unidade_medida FROM korva_mat.v_material m"
                                                " WHERE m.situacao = 'D' AND m.codigo_material BETWEEN :1 AND :2"),
                                 {}, materiais));
    // The company's warehouses are a computed column here, not a filter, because one read serves
    // two statements: sqlAplicacaoDireta needs the row whatever the warehouse, sqlDestinoMaterial
    // only when it is the company's.
    porMaterial(cadastros,
                emFaixas(QStringLiteral("SELECT m.codigo_material, m.aplicacao_direta, m.codigo_almoxarifado,"
                                        "       CASE WHEN m.codigo_almoxarifado IN (SELECT a.codigo_almoxarifado FROM korva_mat.v_almoxarifado a"
                                        "                                            WHERE a.codigo_empresa = :1) THEN 1 ELSE 0 END da_empresa"
                                        "  FROM korva_mat.material m WHERE m.codigo_material BETWEEN :2 AND :3"),
                         {empresa}, materiais));
    // The left join keeps conversions whose unit is not in unidade_medida: sqlUnidadeDoMaterial
    // counts them, while sqlMaterialLivre, which joins that table, accepts only those with
    // CADASTRADA filled.
    porMaterial(conversoes, emFaixas(QStringLiteral("SELECT c.codigo_material, c.unidade_medida_conversao, u.codigo_unidade_medida cadastrada"
                                                    "  FROM korva_mat.conversao_unidade c"
                                                    "  LEFT JOIN korva_mat.unidade_medida u ON u.codigo_unidade_medida = c.unidade_medida_conversao"
                                                    " WHERE c.codigo_material BETWEEN :1 AND :2"),
                                     {}, materiais));
    porMaterial(fatores, emFaixas(QStringLiteral("SELECT CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO"
                                                 "  FROM KORVA_MAT.V_CONVERSAO_UNIDADE WHERE CODIGO_MATERIAL BETWEEN :1 AND :2"),
                                  {}, materiais));
    // A static empty list lets daChave return a reference for a material without rows, with
    // nothing temporary left dangling.
    static const std::vector<QVariantMap> nenhuma;
    const auto daChave = [](const std::map<qlonglong, std::vector<QVariantMap>>& em,
                            qlonglong n) -> const std::vector<QVariantMap>& {
        const auto a = em.find(n);
        return a == em.end() ? nenhuma : a->second;
    };
    const QString unidadeConversao = QStringLiteral("UNIDADE_MEDIDA_CONVERSAO");

    for (const auto& [n, codigo] : codigoDe) {
        const std::vector<QVariantMap>& cadastro = daChave(cadastros, n);
        const std::vector<QVariantMap>& livre = daChave(livres, n);
        const std::vector<QVariantMap>& conversao = daChave(conversoes, n);
        const std::vector<QVariantMap>& fator = daChave(fatores, n);
        if (cadastro.size() > 1 || livre.size() > 1)
            continue;   // a code the tables hold twice: each step asks its own statement

        // The stored row carries only the column the statement selects; a material without a
        // record is stored as finding nothing.
        guarda(r, sqlAplicacaoDireta(), {codigo},
               cadastro.empty() ? std::nullopt
                                : std::optional<QVariantMap>(QVariantMap{
                                      {QStringLiteral("APLICACAO_DIRETA"), cadastro[0].value(QStringLiteral("APLICACAO_DIRETA"))}}));
        std::optional<QVariantMap> destino;
        if (!cadastro.empty() && cadastro[0].value(QStringLiteral("DA_EMPRESA")).toInt() == 1)
            destino = QVariantMap{{QStringLiteral("APLICACAO_DIRETA"), cadastro[0].value(QStringLiteral("APLICACAO_DIRETA"))},
                                  {QStringLiteral("CODIGO_ALMOXARIFADO"), cadastro[0].value(QStringLiteral("CODIGO_ALMOXARIFADO"))}};
        // The material is passed as a double here and as its text in the other entries, so a step
        // must ask with these same values. destino stays empty when the warehouse is not the
        // company's.
        guarda(r, sqlDestinoMaterial(), {double(n), empresa}, destino);

        // The units the steps ask of the material: the one its row records (its count of
        // conversions) and, upper-cased as the factor is asked, that one and the document's.
        std::set<QString> registradas, deFator;
        for (const QString& u : unidadesDoDocumento[n]) {
            const QString documento = maiuscula(u);
            std::optional<QVariantMap> m;
            // With no free material m stays empty, and the statement's answer is stored as no row;
            // such a unit then adds nothing to registradas or deFator.
            if (!livre.empty()) {
                QVariant registrada;
                // Does the work of the statement's subquery: the document's unit counts only if
                // the material converts it and it is registered. Each match equals documento, so
                // it makes no difference which one is kept.
                for (const QVariantMap& c : conversao)
                    if (!documento.isEmpty() && !c.value(QStringLiteral("CADASTRADA")).isNull()
                        && c.value(unidadeConversao).toString() == documento)
                        registrada = c.value(unidadeConversao);
                m = QVariantMap{{QStringLiteral("NOME"), livre[0].value(QStringLiteral("NOME"))},
                                {QStringLiteral("CODIGO_UNIDADE_MEDIDA"), livre[0].value(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))},
                                {QStringLiteral("UNIDADE_DOCUMENTO"), registrada}};
                const QString doc = registrada.toString();
                // The row's unit is the document's when the material accepts it, else the
                // material's own. For a document in "CX" and a material in "UN" without that
                // conversion, registro is "UN", and factors are prepared for both "UN" and "CX".
                const QString registro = doc.isEmpty() ? livre[0].value(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).toString() : doc;
                registradas.insert(registro);
                deFator.insert(maiuscula(registro));
                deFator.insert(documento);
            }
            guarda(r, sqlMaterialLivre(), {documento, codigo}, m);
        }
        for (const QString& u : registradas) {
            if (u.isEmpty())
                continue;   // no value: the statements compare with null
            // A count gives a row even when nothing matches, so zero is stored as a row with
            // QUANTAS 0 and not as nullopt.
            qlonglong quantas = 0;
            for (const QVariantMap& c : conversao)
                if (c.value(unidadeConversao).toString() == u)
                    ++quantas;
            guarda(r, sqlUnidadeDoMaterial(), {codigo, u}, QVariantMap{{QStringLiteral("QUANTAS"), quantas}});
        }
        for (const QString& u : deFator) {
            if (u.isEmpty())
                continue;
            std::vector<const QVariantMap*> deste;
            for (const QVariantMap& f : fator)
                if (f.value(unidadeConversao).toString() == u)
                    deste.push_back(&f);
            // No factor is stored as finding nothing and one as its row. With two or more, nothing
            // is stored, and the step's own statement decides which row comes first.
            if (deste.size() <= 1)
                guarda(r, sqlFatorConversao(), {codigo, u},
                       deste.empty() ? std::nullopt
                                     : std::optional<QVariantMap>(QVariantMap{
                                           {QStringLiteral("FATOR_CONVERSAO"), deste[0]->value(QStringLiteral("FATOR_CONVERSAO"))}}));
        }
    }
}

} // namespace xml_import
