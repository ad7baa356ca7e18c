// Processed documents of other fiscal projects' test data (tests/xml_import/corpus, sources in
// its SOURCES.md), each made a document of the demo company by the test itself (recipient,
// issuer and key rewritten; items, taxes, freight, discounts, units and totals as they were)
// and imported unseen. An import keeps the document's total (vNF, vTPrest) to the cent and its
// items' values; a refusal names a fault the test also finds in the document.
#include "xml_import/ImportacaoXmlAutomatica.h"

#include "incoming_invoice/ModosImportacao.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/bizdb/ServerDb.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <span>
#include <sstream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using xml_import::ImportaDocumento;

const QString Empresa = QStringLiteral("12345678000195");          // company 1 (MS)
const QString Transportadora = QStringLiteral("45723174000110");   // carrier 104 (MS), category 3

// The demo's supplier that stands for a document's issuer, by the operation of its first
// item's CFOP: inside the state supplier 101 (MS), from another state 103 (GO, salt), from
// abroad (or a document of an export, 7xxx) a supplier of the test's own (905, registered
// "EX"). All of category 2.
struct Perfil {
    QString cnpj;
    int fornecedor;
};
Perfil perfilDoCfop(const QString& cfop)
{
    if (cfop.startsWith(u'6'))
        return {QStringLiteral("60701190000104"), 103};
    if (cfop.startsWith(u'3') || cfop.startsWith(u'7'))
        return {QStringLiteral("98765432000198"), 905};
    return {QStringLiteral("11222333000181"), 101};
}

const char* local(const pugi::xml_node& n)
{
    const char* nome = n.name();
    const char* dois = std::strchr(nome, ':');
    return dois ? dois + 1 : nome;
}

pugi::xml_node filho(const pugi::xml_node& n, const char* nome)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(local(c), nome) == 0)
            return c;
    return {};
}

pugi::xml_node caminho(pugi::xml_node n, std::initializer_list<const char*> passos)
{
    for (const char* p : passos)
        if (!(n = filho(n, p)))
            return {};
    return n;
}

QString texto(const pugi::xml_node& n) { return QString::fromUtf8(n.text().get()).trimmed(); }
double valor(const pugi::xml_node& n) { return texto(n).toDouble(); }
qint64 centavos(double v) { return qint64(std::llround(v * 100)); }

// The party's CNPJ, in place of the CNPJ, CPF or foreign id it had.
void trocaDocumento(pugi::xml_node parte, const QString& cnpj)
{
    pugi::xml_node antes;
    for (const char* n : {"CNPJ", "CPF", "idEstrangeiro"})
        if (pugi::xml_node c = filho(parte, n)) {
            antes = c;
            break;
        }
    pugi::xml_node novo = antes ? parte.insert_child_before("CNPJ", antes) : parte.prepend_child("CNPJ");
    novo.text().set(cnpj.toUtf8().constData());
    if (antes)
        parte.remove_child(antes);
}

QString digitoVerificador(const QString& c)
{
    int soma = 0, peso = 2;
    for (qsizetype i = c.size() - 1; i >= 0; --i) {
        soma += c.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return QString::number(resto < 2 ? 0 : 11 - resto);
}

struct Preparado {
    QString texto;      // the demo company's document
    bool nfe = true;
    QString chave;
    double total = 0;   // vNF or vTPrest
    std::map<QString, double> valorPorCodigo;   // vProd of the dets by cProd (NF-e)
    std::map<QString, QString> unidadePorCodigo;
    QStringList componentes;                    // CT-e vPrest/Comp/xNome
    QString cStat;                              // the protocol's, as the document has it
    QString cfop;                               // the CT-e's, or an NF-e's first item's
    int fornecedor = 104;
    double duplicatas = 0;                      // the instalments (cobr/dup/vDup) added up
    // The supplier's codes of the dets, as a mapping by category keys them: CFOP, ICMS
    // (origin and CST, or the CSOSN), IPI (three digits) and PIS/COFINS situations.
    QStringList cfops, icms, ipi, pisCofins;
};

// The document made one of the demo company: its recipient (an NF-e's dest, a CT-e's taker)
// the company, its issuer the demo's supplier or carrier, the key rebuilt on them, and the
// tax office's protocol added to a document that had none.
Preparado prepara(const QByteArray& bytes, const std::function<void(pugi::xml_node)>& variante = {})
{
    Preparado p;
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_declaration));
    pugi::xml_node raiz = doc.document_element();
    const QString nomeRaiz = QString::fromUtf8(local(raiz));
    p.nfe = nomeRaiz == QStringLiteral("nfeProc") || nomeRaiz == QStringLiteral("NFe");
    const bool processado = nomeRaiz.endsWith(QStringLiteral("Proc"));
    pugi::xml_node documento = processado ? filho(raiz, p.nfe ? "NFe" : "CTe") : raiz;
    pugi::xml_node inf = filho(documento, p.nfe ? "infNFe" : "infCte");
    if (variante) {
        variante(inf);
        // Another document of the issuer: its own numeric code, so its own key.
        pugi::xml_node cNF = caminho(inf, {"ide", p.nfe ? "cNF" : "cCT"});
        const QString codigo = texto(cNF);
        cNF.text().set((QString::number((codigo.left(1).toInt() + 1) % 10) + codigo.mid(1)).toUtf8().constData());
    }
    const QString versao = QString::fromUtf8(inf.attribute("versao").value());
    const QString chaveAntiga = QString::fromUtf8(inf.attribute("Id").value()).mid(3);
    pugi::xml_node ide = filho(inf, "ide");
    pugi::xml_node emitido = filho(inf, "emit");
    QString emitente = Transportadora;
    if (p.nfe) {
        p.cfop = texto(caminho(inf, {"det", "prod", "CFOP"}));
        const Perfil perfil = perfilDoCfop(p.cfop);
        emitente = perfil.cnpj;
        p.fornecedor = perfil.fornecedor;
    }
    trocaDocumento(emitido, emitente);
    if (p.nfe) {
        trocaDocumento(filho(inf, "dest"), Empresa);
        for (pugi::xml_node d = inf.first_child(); d; d = d.next_sibling())
            if (std::strcmp(local(d), "det") == 0) {
                const pugi::xml_node prod = filho(d, "prod");
                const QString codigo = texto(filho(prod, "cProd"));
                const QString indTot = texto(filho(prod, "indTot"));
                if (indTot.isEmpty() || indTot == QStringLiteral("1"))
                    p.valorPorCodigo[codigo] += valor(filho(prod, "vProd"));
                else
                    p.valorPorCodigo[codigo] += 0;
                p.unidadePorCodigo[codigo] = texto(filho(prod, "uCom"));
                p.cfops << texto(filho(prod, "CFOP"));
                const pugi::xml_node imposto = filho(d, "imposto");
                for (pugi::xml_node g = filho(imposto, "ICMS").first_child(); g; g = g.next_sibling()) {
                    const QString csosn = texto(filho(g, "CSOSN"));
                    p.icms << (csosn.isEmpty() ? texto(filho(g, "orig")) + texto(filho(g, "CST")) : csosn);
                }
                for (pugi::xml_node g = filho(imposto, "IPI").first_child(); g; g = g.next_sibling())
                    if (pugi::xml_node cst = filho(g, "CST"))
                        p.ipi << texto(cst).rightJustified(3, u'0');
                for (const char* tributo : {"PIS", "COFINS"})
                    for (pugi::xml_node g = filho(imposto, tributo).first_child(); g; g = g.next_sibling())
                        if (pugi::xml_node cst = filho(g, "CST"))
                            p.pisCofins << texto(cst);
            }
        p.total = valor(caminho(inf, {"total", "ICMSTot", "vNF"}));
        for (pugi::xml_node d = filho(inf, "cobr").first_child(); d; d = d.next_sibling())
            if (std::strcmp(local(d), "dup") == 0)
                p.duplicatas += valor(filho(d, "vDup"));
    } else {
        pugi::xml_node toma = filho(ide, "toma3");
        if (!toma)
            toma = filho(ide, "toma03");
        static const char* const partes[] = {"rem", "exped", "receb", "dest"};
        const int quem = toma ? texto(filho(toma, "toma")).toInt() : -1;
        if (quem >= 0 && quem <= 3)
            trocaDocumento(filho(inf, partes[quem]), Empresa);
        else if (pugi::xml_node toma4 = filho(ide, "toma4"))
            trocaDocumento(toma4, Empresa);
        pugi::xml_node vPrest = filho(inf, "vPrest");
        p.total = valor(filho(vPrest, "vTPrest"));
        for (pugi::xml_node c = vPrest.first_child(); c; c = c.next_sibling())
            if (std::strcmp(local(c), "Comp") == 0)
                p.componentes << texto(filho(c, "xNome")).toUpper();
        p.cfop = texto(filho(ide, "CFOP"));
        p.cfops << p.cfop;
        for (pugi::xml_node g = caminho(inf, {"imp", "ICMS"}).first_child(); g; g = g.next_sibling())
            if (pugi::xml_node cst = filho(g, "CST"))
                p.icms << texto(cst);
    }
    // The key on the new issuer: state, year and month, CNPJ, model, series, number, kind of
    // issue and code as the document has them.
    const QString emissao = texto(filho(ide, "dhEmi")).isEmpty() ? texto(filho(ide, "dEmi")) : texto(filho(ide, "dhEmi"));
    const QString base = texto(filho(ide, "cUF")).rightJustified(2, u'0') + emissao.mid(2, 2) + emissao.mid(5, 2) + emitente
                         + texto(filho(ide, "mod")).rightJustified(2, u'0') + texto(filho(ide, "serie")).rightJustified(3, u'0')
                         + texto(filho(ide, p.nfe ? "nNF" : "nCT")).rightJustified(9, u'0') + texto(filho(ide, "tpEmis"))
                         + texto(filho(ide, p.nfe ? "cNF" : "cCT")).rightJustified(8, u'0');
    p.chave = base + digitoVerificador(base);
    filho(ide, "cDV").text().set(p.chave.right(1).toUtf8().constData());
    for (pugi::xml_node s = filho(documento, "Signature"); s; s = filho(documento, "Signature"))
        documento.remove_child(s);

    std::ostringstream saida;
    (processado ? raiz : documento).print(saida, "", pugi::format_raw);
    QString t = QString::fromStdString(saida.str());
    if (!processado) {
        const QString tipo = p.nfe ? QStringLiteral("nfe") : QStringLiteral("cte");
        const QString prot = p.nfe ? QStringLiteral("<protNFe versao=\"%1\"><infProt><tpAmb>1</tpAmb><chNFe>%2</chNFe>"
                                                     "<nProt>135000000000001</nProt><cStat>100</cStat>"
                                                     "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>")
                                   : QStringLiteral("<protCTe versao=\"%1\"><infProt><tpAmb>1</tpAmb><chCTe>%2</chCTe>"
                                                    "<nProt>135000000000001</nProt><cStat>100</cStat>"
                                                    "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe>");
        t = QStringLiteral("<%1Proc xmlns=\"http://www.portalfiscal.inf.br/%2\" versao=\"%3\">")
                .arg(p.nfe ? QStringLiteral("nfe") : QStringLiteral("cte"), tipo, versao)
            + t + prot.arg(versao, p.chave) + QStringLiteral("</%1Proc>").arg(tipo);
        p.cStat = QStringLiteral("100");
    } else {
        p.cStat = texto(caminho(raiz, {p.nfe ? "protNFe" : "protCTe", "infProt", "cStat"}));
    }
    t.replace(chaveAntiga, p.chave);
    p.texto = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + t;
    return p;
}

// What the import of a document must come to.
struct Caso {
    const char* arquivo;
    // Empty: imports. Else the refusal's text, and what the test finds in the document that
    // the refusal names: a fault of the document, or (`regra`) what the system's own rule
    // refuses in a document the layout allows.
    const char* recusa;
    std::function<bool(const Preparado&)> falta;
    // A variant of the document (its infNFe changed before it is made the company's), and its name.
    std::function<void(pugi::xml_node)> variante = {};
    const char* nomeVariante = "";
    // The entry category; 0: 2 for an NF-e, the interstate freight category for a CT-e from
    // another state, else 3.
    int categoria = 0;
    bool regra = false;
};

// The category an office registers for freight bought from another state (CFOP 2352).
constexpr int FreteDeOutroEstado = 63;

// Variants of public documents, each with one part of vNF that no public document of the
// corpus carries, the rest of the document (and its bill) following it as an issuer's would.
QString doisDecimais(double v) { return QString::number(std::llround(v * 100) / 100.0, 'f', 2); }
void defineValor(pugi::xml_node n, double v) { n.text().set(doisDecimais(v).toUtf8().constData()); }
void somaValor(pugi::xml_node n, double v) { defineValor(n, valor(n) + v); }
pugi::xml_node totais(pugi::xml_node inf) { return caminho(inf, {"total", "ICMSTot"}); }
// The bill follows a new vNF: the instalments share it, the last one takes the remainder.
void cobrancaDoTotal(pugi::xml_node inf)
{
    const double vNF = valor(filho(totais(inf), "vNF"));
    pugi::xml_node cobr = filho(inf, "cobr");
    if (pugi::xml_node fat = filho(cobr, "fat")) {
        defineValor(filho(fat, "vOrig"), vNF);
        defineValor(filho(fat, "vLiq"), vNF);
    }
    std::vector<pugi::xml_node> dups;
    for (pugi::xml_node d = cobr.first_child(); d; d = d.next_sibling())
        if (std::strcmp(local(d), "dup") == 0)
            dups.push_back(d);
    double resto = vNF;
    for (size_t i = 0; i < dups.size(); ++i) {
        const double parcela = i + 1 == dups.size() ? resto : std::llround(vNF * 100 / double(dups.size())) / 100.0;
        defineValor(filho(dups[i], "vDup"), parcela);
        resto -= parcela;
    }
}
template <class F>
void cadaDet(pugi::xml_node inf, F f)
{
    for (pugi::xml_node d = inf.first_child(); d; d = d.next_sibling())
        if (std::strcmp(local(d), "det") == 0)
            f(d);
}
// The Simples Nacional supplier charges ST at 18 % with the FCP of the ST at 2 %, on the goods.
void comFcpDaSubstituicao(pugi::xml_node inf)
{
    double st = 0, fcp = 0;
    cadaDet(inf, [&](pugi::xml_node d) {
        const double vProd = valor(caminho(d, {"prod", "vProd"}));
        pugi::xml_node g = caminho(d, {"imposto", "ICMS", "ICMSSN202"});
        defineValor(filho(g, "vBCST"), vProd);
        filho(g, "pICMSST").text().set("18.0000");
        const double vST = std::llround(vProd * 18) / 100.0, vFCP = std::llround(vProd * 2) / 100.0;
        defineValor(filho(g, "vICMSST"), vST);
        pugi::xml_node depois = filho(g, "vICMSST");
        for (const auto& [nome, v] : {std::pair{"vBCFCPST", doisDecimais(vProd)}, {"pFCPST", QStringLiteral("2.0000")},
                                      {"vFCPST", doisDecimais(vFCP)}}) {
            depois = g.insert_child_after(nome, depois);
            depois.text().set(v.toUtf8().constData());
        }
        st += vST;
        fcp += vFCP;
    });
    pugi::xml_node tot = totais(inf);
    somaValor(filho(tot, "vBCST"), valor(filho(tot, "vProd")));
    somaValor(filho(tot, "vST"), st);
    somaValor(filho(tot, "vFCPST"), fcp);
    somaValor(filho(tot, "vNF"), st + fcp);
    cobrancaDoTotal(inf);
    if (pugi::xml_node vPag = caminho(inf, {"pag", "detPag", "vPag"}))
        defineValor(vPag, valor(filho(tot, "vNF")));
}
// The importer counts the import tax in vNF (the layout's formula).
void comImpostoDeImportacaoNoTotal(pugi::xml_node inf)
{
    pugi::xml_node tot = totais(inf);
    somaValor(filho(tot, "vNF"), valor(filho(tot, "vII")));
}
// Goods exempt from ICMS (imported: 4 %), the exemption deducted from the price (indDeduzDeson)
// or not.
double desoneraItens(pugi::xml_node inf, bool deduz)
{
    double desonerado = 0;
    cadaDet(inf, [&](pugi::xml_node d) {
        pugi::xml_node g = caminho(d, {"imposto", "ICMS", "ICMS40"});
        const double v = std::llround(valor(caminho(d, {"prod", "vProd"})) * 4) / 100.0;
        pugi::xml_node n = g.append_child("vICMSDeson");
        defineValor(n, v);
        g.append_child("motDesICMS").text().set("9");
        g.append_child("indDeduzDeson").text().set(deduz ? "1" : "0");
        desonerado += v;
    });
    somaValor(filho(totais(inf), "vICMSDeson"), desonerado);
    return desonerado;
}
void comDesoneracaoDeduzida(pugi::xml_node inf)
{
    somaValor(filho(totais(inf), "vNF"), -desoneraItens(inf, true));
    cobrancaDoTotal(inf);
}
void comDesoneracaoNaoDeduzida(pugi::xml_node inf) { desoneraItens(inf, false); }

// The demo company's office on a database (the file or the server): what it registers once
// and before each supplier's first document.
class Escritorio {
public:
    explicit Escritorio(platform::db::Connection& c) : m_conn(c)
    {
        // A foreign supplier of imported goods, and the category's rule of its entries.
        for (const char* sql :
             {"INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
              " (905, 'FORNECEDOR DO EXTERIOR', 'J', '98765432000198', 'EX', 'EXTERIOR', 1)",
              "INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade, situacao) VALUES"
              " (905, 'FORNECEDOR DO EXTERIOR', '98.765.432/0001-98', 'EX', 905, 'A')",
              "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, tipo_natureza, cfop, operacao)"
              " VALUES (3101, 'COMPRA PARA INDUSTRIALIZACAO DO EXTERIOR', 'FE', '3101', 'E')",
              "INSERT INTO korva_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem,"
              " uf_destino, data_inicial, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, credita_icms,"
              " usuario_criacao, data_criacao) VALUES (korva_fis.sq_parametro_imp_ent_icms.NEXTVAL, 2, 'EX', 'MS',"
              " TO_DATE('01/01/2024', 'DD/MM/YYYY'), 3101, '000', 17, 1, 'KORVA', SYSDATE)"})
            conn().execute(QString::fromLatin1(sql));
        // The office receives consumer invoices (NFC-e, model 65) and books freight bought from
        // another state under a category of its own: the freight category's parameters, its
        // entry operation the interstate one.
        for (const char* sql :
             {"INSERT INTO korva_fis.modelo_documento_efd (id_modelo_documento_efd, codigo_modelo_documento, descricao, eletronico)"
              " VALUES (65, '65', 'NOTA FISCAL DE CONSUMIDOR ELETRONICA', 1)",
              "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, nome, tipo_natureza, cfop, operacao)"
              " VALUES (2352, 'AQUISICAO DE SERVICO DE TRANSPORTE DE OUTRO ESTADO', 'AQUISICAO DE SERVICO DE TRANSPORTE DE OUTRO"
              " ESTADO', 'FE', '2352', 'E')",
              "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
              " nota_complemento, eh_frete, id_modelo_documento_efd) VALUES (63, 'FRETE SOBRE COMPRAS DE OUTRO ESTADO', 1, 0, 0, 1, 2)",
              "UPDATE korva_mat.categoria_nota_entrada SET frete = 1 WHERE sequencial_categoria_entrada = 63",
              "INSERT INTO korva_mat.parametro_import_xml_cte (id_parametro_import_xml_cte, sequencial_categoria_entrada,"
              " material_descricao_de, codigo_material, unidade_medida, cst_icms, aliquota_icms, cst_ipi, aliquota_ipi,"
              " cst_pis_cofins, aliquota_pis, aliquota_cofins) SELECT korva_mat.sq_parametro_import_xml_cte.NEXTVAL, 63,"
              " material_descricao_de, codigo_material, unidade_medida, cst_icms, aliquota_icms, cst_ipi, aliquota_ipi,"
              " cst_pis_cofins, aliquota_pis, aliquota_cofins FROM korva_mat.parametro_import_xml_cte"
              " WHERE sequencial_categoria_entrada = 3",
              "INSERT INTO korva_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem,"
              " uf_destino, natureza_estabelecimento, enquadramento_estabelecimento, data_inicial, data_final,"
              " codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, credita_icms, usuario_criacao, data_criacao)"
              " SELECT korva_fis.sq_parametro_imp_ent_icms.NEXTVAL, 63, uf_origem, uf_destino, natureza_estabelecimento,"
              " enquadramento_estabelecimento, data_inicial, data_final, 2352, codigo_situacao_tributaria, aliquota,"
              " credita_icms, usuario_criacao, data_criacao FROM korva_fis.parametro_imp_ent_icms"
              " WHERE sequencial_categoria_entrada = 3",
              "INSERT INTO korva_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, sequencial_categoria_entrada,"
              " data_inicial, codigo_situacao_tributaria, aliquota, credita_ipi, debita_ipi, usuario_criacao, data_criacao)"
              " SELECT korva_fis.sq_parametro_imp_ent_ipi.NEXTVAL, 63, data_inicial, codigo_situacao_tributaria, aliquota,"
              " credita_ipi, debita_ipi, usuario_criacao, data_criacao FROM korva_fis.parametro_imp_ent_ipi"
              " WHERE sequencial_categoria_entrada = 3",
              "INSERT INTO korva_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins, sequencial_categoria_entrada,"
              " data_inicial, codigo_base_credito, codigo_tipo_credito, codigo_situacao_tributaria, aliquota_pis, aliquota_cofins,"
              " credito_presumido, credita_pis, credita_cofins, usuario_criacao, data_criacao)"
              " SELECT korva_fis.sq_parametro_imp_ent_piscofins.NEXTVAL, 63, data_inicial, codigo_base_credito,"
              " codigo_tipo_credito, codigo_situacao_tributaria, aliquota_pis, aliquota_cofins, credito_presumido, credita_pis,"
              " credita_cofins, usuario_criacao, data_criacao FROM korva_fis.parametro_imp_ent_piscofins"
              " WHERE sequencial_categoria_entrada = 3"})
            conn().execute(QString::fromLatin1(sql));
    }

    // What the office registers before the supplier's first document: its codes linked to
    // materials (kilograms the salt, anything else the boxes, bought in the document's unit),
    // a CT-e's components as freight.
    void cadastra(const Preparado& p, int categoria)
    {
        for (const auto& [codigo, unidade] : p.unidadePorCodigo) {
            const bool quilos = unidade.toUpper() == QStringLiteral("KG");
            // Goods from another state or abroad are the salt, whose rules cover those roads.
            const int material = quilos || p.fornecedor != 101 ? 1003 : 1002;
            conn().execute(QStringLiteral("DELETE FROM korva_mat.material_fornecedor WHERE codigo_fornecedor = :1"
                                          " AND codigo_material_fornecedor = :2"),
                           {p.fornecedor, codigo});
            conn().execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor,"
                                          " codigo_material_fornecedor) VALUES (:1, :2, :3)"),
                           {material, p.fornecedor, codigo});
            materialDe[codigo] = material;
            if (quilos || (material == 1002 && unidade.toUpper() == QStringLiteral("UN")))
                continue;
            if (conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.unidade_medida WHERE codigo_unidade_medida = :1"),
                              {unidade})
                    .toInt()
                == 0)
                conn().execute(QStringLiteral("INSERT INTO korva_mat.unidade_medida VALUES (:1, :1)"), {unidade});
            if (conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.material_unidade_compra"
                                             " WHERE codigo_material = :1 AND codigo_unidade_medida = :2"),
                              {material, unidade})
                    .toInt()
                == 0)
                conn().execute(QStringLiteral("INSERT INTO korva_mat.material_unidade_compra (codigo_material,"
                                              " codigo_unidade_medida, fator_conversao, unidade_default) VALUES (:1, :2, 1, 0)"),
                               {material, unidade});
        }
        // The category's mappings of the supplier's codes, where it has none: the entry CFOP of
        // the operation's place, ICMS other (no credit), IPI not taxed, PIS/COFINS without credit.
        const auto mapeia = [this, categoria](const char* tabela, const char* id, const char* de, const char* para, const char* sequencia,
                                   const QString& codigo, const QVariant& destino) {
            const QString t = QString::fromLatin1(tabela), colunaDe = QString::fromLatin1(de);
            if (conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.%1 WHERE sequencial_categoria_entrada = :1 AND %2 = :2")
                                  .arg(t, colunaDe),
                              {categoria, codigo})
                    .toInt()
                == 0)
                conn().execute(QStringLiteral("INSERT INTO korva_mat.%1 (%2, sequencial_categoria_entrada, %3, %4)"
                                              " VALUES (korva_mat.%5.NEXTVAL, :1, :2, :3)")
                                   .arg(t, QString::fromLatin1(id), colunaDe, QString::fromLatin1(para), QString::fromLatin1(sequencia)),
                               {categoria, codigo, destino});
        };
        for (const QString& c : p.cfops)
            mapeia("depara_natureza_operacao", "id_depara_natureza_operacao", "codigo_natureza_operacao_de",
                   "codigo_natureza_operacao_para", "sq_depara_natureza_operacao", c,
                   !p.nfe ? (c.startsWith(u'6') ? 2352 : 1352) : c.startsWith(u'6') ? 2101 : c.startsWith(u'3') ? 3101 : 1101);
        for (const QString& c : p.icms)
            mapeia("depara_situacao_tributaria", "id_depara_st", "codigo_st_de", "codigo_st_para", "sq_depara_situacao_tributaria", c,
                   QStringLiteral("090"));
        for (const QString& c : p.ipi)
            mapeia("depara_situacao_tributaria_ipi", "id_depara_st_ipi", "codigo_situacao_ipi_de", "codigo_situacao_ipi_para",
                   "sq_depara_st_ipi", c, QStringLiteral("003"));
        for (const QString& c : p.pisCofins)
            mapeia("depara_st_pis_cofins", "id_depara_st_pis_cofins", "codigo_st_pis_cofins_de", "codigo_st_pis_cofins_para",
                   "sq_depara_st_pis_cofins", c, QStringLiteral("70"));
        for (const QString& c : p.componentes)
            if (conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.parametro_import_xml_cte"
                                             " WHERE sequencial_categoria_entrada = :1 AND material_descricao_de = :2"),
                              {categoria, c})
                    .toInt()
                == 0)
                conn().execute(QStringLiteral("INSERT INTO korva_mat.parametro_import_xml_cte (id_parametro_import_xml_cte,"
                                              " sequencial_categoria_entrada, material_descricao_de, codigo_material, unidade_medida,"
                                              " cst_icms, aliquota_icms, cst_ipi, aliquota_ipi, cst_pis_cofins, aliquota_pis,"
                                              " aliquota_cofins) SELECT korva_mat.sq_parametro_import_xml_cte.NEXTVAL, :1, :2,"
                                              " codigo_material, unidade_medida, cst_icms, aliquota_icms, cst_ipi, aliquota_ipi,"
                                              " cst_pis_cofins, aliquota_pis, aliquota_cofins FROM korva_mat.parametro_import_xml_cte"
                                              " WHERE sequencial_categoria_entrada = :1 AND material_descricao_de = 'FRETE'"),
                               {categoria, c});
    }
    std::map<QString, int> materialDe;

private:
    platform::db::Connection& conn() { return m_conn; }
    platform::db::Connection& m_conn;
};

bool protocoloNaoAutorizado(const Preparado& p) { return p.cStat != QStringLiteral("100") && p.cStat != QStringLiteral("150"); }
bool servicoInterestadual(const Preparado& p) { return p.cfop.startsWith(u'6'); }
// The save's rule (docs/xml-import.md, "Titles against the total"): the titles of a bill that
// does not add up to vNF are refused, though the layout allows it (part billed, instalments
// not all listed).
bool duplicatasForaDoTotal(const Preparado& p) { return p.duplicatas > 0 && centavos(p.duplicatas) != centavos(p.total); }

// Every document of the corpus imported unseen into company 1 of the database behind the
// connection (the session's main one).
const Caso Corpus[] = {
    {"nfe310-fimatec-35170358716523000119550010000000301000000300.xml", "", {}},
    {"nfe400-unimake-41170706117473000150550010000463202612756525.xml", "", {}},
    {"nfe400-fornos-importacao-42210775277525000178550030000266631762885493.xml", "", {}},
    {"nfe400-alimentos-bonificacao-35180834128745000152550010000476121675985748.xml", "", {}},
    {"nfe400-fornos-exportacao-42220575277525000178550030000292481295366801.xml", "", {}},
    {"nfe400-medicos-isento-26180812984794000154550010000016871192213339.xml", "", {}},
    {"nfe400-oca-ibscbs-35200159594315000157550010000000012062777161.xml", "", {}},
    {"nfe400-mobler-devolucao-ipi-41200377500049000308550010020747441029387050.xml", "", {}},
    {"nfe400-sn202-duplicata-43180906929383000163550010000000261000010301.xml", "Valor dos Títulos não confere",
     duplicatasForaDoTotal, {}, "", 0, true},
    {"nfce400-tuttinutti-41200323285089000185650010000013051817822496.xml", "", {}},
    {"nfe200-ata-sucata-31130907697698000195550000000048861001266112.xml", "", {}},
    {"nfe200-wilson-simples-42110609363232000189550020000020121000012180.xml", "Valor dos Títulos não confere", duplicatasForaDoTotal,
     {}, "", 0, true},
    {"cte104-testando-35110899999999000191570010000001011000001018.xml", "", {}},
    {"cte200-bartholo-43160981450900000132570010000000111000000100.xml", "", {}},
    {"cte300-kerber-43120178408960000182570010000000041000000047.xml", "", {}},
    {"cte300-multimodal-35190611111111111111570040000222221000222222.xml", "", {}},
    // Interstate freight under the in-state freight category: its entry CFOP is refused.
    {"cte300-kerber-43120178408960000182570010000000041000000047.xml",
     "Somente é permitido gravar CFOP de Entrada para utilização Fora do Estado", servicoInterestadual,
     [](pugi::xml_node) {}, "na categoria de frete do estado", 3, true},
    {"cte300-rjt-cancelado-24210231626841000132570010000007811746401259.xml", "está cancelada pela SEFAZ",
     protocoloNaoAutorizado},
    {"cte400-oca-frete-comprado-35240759594315000157570010000070011570007018.xml", "", {}},
    {"cte400-oca-aereo-35240781583054000129570010000057411040645890.xml", "", {}},
    {"cte400-oca-aquaviario-35240781583054000129570010000057511040645897.xml", "", {}},
    {"cte400-oca-ferroviario-35240781583054000129570010000057611040645893.xml", "", {}},
    {"cte400-oca-dutoviario-35240781583054000129570010000057711040645890.xml", "", {}},
};

// Each variant on a database of its own, as its supplier's first document.
const Caso Variantes[] = {
    {"nfe400-sn202-duplicata-43180906929383000163550010000000261000010301.xml", "", {}, comFcpDaSubstituicao,
     "com FCP da ST"},
    {"nfe400-fornos-importacao-42210775277525000178550030000266631762885493.xml", "", {}, comImpostoDeImportacaoNoTotal,
     "com o II no vNF"},
    {"nfe400-medicos-isento-26180812984794000154550010000016871192213339.xml", "", {}, comDesoneracaoDeduzida,
     "com o ICMS desonerado deduzido"},
    {"nfe400-medicos-isento-26180812984794000154550010000016871192213339.xml", "", {}, comDesoneracaoNaoDeduzida,
     "com o ICMS desonerado fora do vNF"},
};

// The invoices imported go into `importadas` (0 for a document refused), when it is given.
void importaCorpus(platform::db::Connection& banco, std::span<const Caso> casos, std::vector<double>* importadas = nullptr)
{
    nota_entrada::ReiniciaModos();
    Escritorio escritorio(banco);
    const auto conn = [&banco]() -> platform::db::Connection& { return banco; };
    const QDir pasta(QStringLiteral(KORVA_CORPUS_XML));
    QStringList nota;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.arquivo) + " " + c.nomeVariante);
        QFile f(pasta.filePath(QString::fromLatin1(c.arquivo)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.arquivo;
        const Preparado p = prepara(f.readAll(), c.variante);
        const QString nome = QString::fromLatin1(c.arquivo) + (*c.nomeVariante ? QStringLiteral(" (%1)").arg(QString::fromUtf8(c.nomeVariante)) : QString());
        escritorio.materialDe.clear();
        const int categoria = c.categoria ? c.categoria : p.nfe ? 2 : servicoInterestadual(p) ? FreteDeOutroEstado : 3;
        escritorio.cadastra(p, categoria);
        const int antes = conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt();
        const auto r = ImportaDocumento(p.texto, 1, categoria);
        const QString erros = r.erros.join(u'\n');
        if (importadas)
            importadas->push_back(r.sequencial);
        if (*c.recusa) {
            EXPECT_EQ(r.sequencial, 0) << erros.toStdString();
            EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(), antes);
            EXPECT_TRUE(erros.contains(QString::fromUtf8(c.recusa))) << erros.toStdString();
            EXPECT_TRUE(c.falta(p)) << "the document has not what the refusal names";
            EXPECT_FALSE(erros.contains(QStringLiteral("Operation"))) << erros.toStdString();
            nota << QStringLiteral("%1: recusado (%2) - %3")
                        .arg(nome, c.regra ? QStringLiteral("regra do sistema") : QStringLiteral("falta do documento"), erros.left(160));
            continue;
        }
        ASSERT_GT(r.sequencial, 0) << erros.toStdString();
#if KORVA_FECHAMENTO_NOTA
        EXPECT_TRUE(erros.isEmpty()) << erros.toStdString();
#endif
        const QString seq = QString::number(qlonglong(r.sequencial));
        const double total = conn().scalar(QStringLiteral("SELECT valor_total FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = ") + seq)
                                 .toDouble();
        EXPECT_EQ(centavos(total), centavos(p.total)) << "stored " << total << ", the document's " << p.total;
        // What the header keeps adds up to that total by the invoice's own formula, whichever
        // window saved it (and the close summed it again or not).
        auto partes = conn().prepare(QStringLiteral(
            "SELECT NVL(total_produtos, 0) - NVL(descontos, 0) + NVL(frete, 0) + NVL(despesas_acessorias, 0)"
            " + NVL(valor_ipi, 0) + NVL(substituicao_icms, 0) + NVL(valor_servico, 0)"
            "  FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"));
        partes->bind(0, r.sequencial);
        partes->execute();
        ASSERT_TRUE(partes->next());
        EXPECT_EQ(centavos(partes->asDouble(0)), centavos(p.total)) << "the header's parts add up to " << partes->asDouble(0);
        partes.reset();
        if (p.nfe) {
            // One item per material the dets map to, its value the vProd of those dets.
            std::map<int, double> esperado;
            for (const auto& [codigo, v] : p.valorPorCodigo)
                esperado[escritorio.materialDe[codigo]] += v;
            EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = ") + seq)
                          .toInt(),
                      int(esperado.size()));
            for (const auto& [material, v] : esperado)
                EXPECT_EQ(centavos(conn()
                                       .scalar(QStringLiteral("SELECT SUM(valor_mercadoria + NVL(valor_desconto_item, 0))"
                                                              " FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = %1"
                                                              " AND codigo_material = %2")
                                                   .arg(seq)
                                                   .arg(material))
                                       .toDouble()),
                          centavos(v))
                    << "material " << material;
        }
        // A closed invoice has no obligatory divergence; its warnings are listed.
        QStringList avisos;
        auto divergencias = conn().prepare(QStringLiteral("SELECT tipo || tipo_divergencia FROM korva_mat.nota_entrada_divergencia"
                                                          " WHERE sequencial_nota_entrada = :1 ORDER BY 1"));
        divergencias->bind(0, r.sequencial);
        divergencias->execute();
        while (divergencias->next())
            avisos << divergencias->asString(0);
        EXPECT_FALSE(avisos.join(u' ').contains(u'O')) << avisos.join(u' ').toStdString();
        nota << QStringLiteral("%1: importado, situação %2, total %3 %4")
                    .arg(nome, r.situacao)
                    .arg(total, 0, 'f', 2)
                    .arg(avisos.join(u' '));
    }
    std::cout << nota.join(u'\n').toStdString() << std::endl;
    nota_entrada::ReiniciaModos();
}

// The supplier's next document: the same items under the next number (so its own key), in the
// database where the first was imported. The first save learnt the category's mappings of its
// codes; the second ends as the first did, each item with the same tax treatment.
void outroDocumento(pugi::xml_node inf)
{
    pugi::xml_node nNF = caminho(inf, {"ide", "nNF"});
    nNF.text().set(QString::number(texto(nNF).toLongLong() + 1).toUtf8().constData());
}
QStringList tratamentoDosItens(platform::db::Connection& banco, double sequencial)
{
    auto q = banco.prepare(QStringLiteral(
        "SELECT codigo_material || '|' || codigo_natureza_operacao || '|' || codigo_situacao_tributaria || '|'"
        " || NVL(icms, 0) || '|' || NVL(base_calculo_icms, 0) || '|' || NVL(valor_icms_nfe, 0) || '|' || NVL(credita_icms, 0)"
        " || '|' || situacao_tributaria_ipi || '|' || NVL(valor_ipi, 0) || '|' || situacao_tributaria_pis || '|'"
        " || situacao_tributaria_cofins || '|' || valor_mercadoria || '|' || valor_unitario"
        "  FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1 ORDER BY codigo_material"));
    q->bind(0, sequencial);
    q->execute();
    QStringList itens;
    while (q->next())
        itens << q->asString(0);
    return itens;
}
void importaDuasVezes(platform::db::Connection& banco)
{
    const char* const arquivos[] = {"nfe400-medicos-isento-26180812984794000154550010000016871192213339.xml",
                                    "nfe400-fornos-importacao-42210775277525000178550030000266631762885493.xml"};
    std::vector<Caso> casos;
    for (const char* arquivo : arquivos) {
        casos.push_back({arquivo, "", {}});
        casos.push_back({arquivo, "", {}, outroDocumento, "segundo documento"});
    }
    std::vector<double> notas;
    importaCorpus(banco, casos, &notas);
    ASSERT_EQ(notas.size(), 4u);
    const auto situacao = [&banco](double n) {
        return banco.scalar(QStringLiteral("SELECT situacao FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"), {n})
            .toString()
            .toStdString();
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(arquivos[i]);
        const double primeira = notas[2 * i], segunda = notas[2 * i + 1];
        ASSERT_GT(primeira, 0);
        ASSERT_GT(segunda, 0);
        EXPECT_EQ(situacao(segunda), situacao(primeira));
        EXPECT_EQ(tratamentoDosItens(banco, segunda).join(u'\n').toStdString(), tratamentoDosItens(banco, primeira).join(u'\n').toStdString());
    }
    // The first document's number and series again under another key (a document the tax
    // office never authorises twice): the close asks whether to save the same invoice again,
    // nobody answers an unseen import, and the refusal names that question, not the warnings
    // of the items' checks that stop nothing.
    nota_entrada::ReiniciaModos();
    QFile f(QDir(QStringLiteral(KORVA_CORPUS_XML)).filePath(QString::fromLatin1(arquivos[0])));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const Preparado mesmoNumero = prepara(f.readAll(), [](pugi::xml_node) {});
    const auto contagem = [&banco] { return banco.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(); };
    const int antes = contagem();
    const auto r = ImportaDocumento(mesmoNumero.texto, 1, 2);
    const QString erros = r.erros.join(u'\n');
    EXPECT_EQ(r.sequencial, 0);
    EXPECT_EQ(contagem(), antes);
    EXPECT_TRUE(erros.contains(QStringLiteral("Já existe uma Nota Fiscal lançada com os dados informados"))) << erros.toStdString();
    nota_entrada::ReiniciaModos();
}

class CorpusArquivo : public korva::test::BizDbTest {};

TEST_F(CorpusArquivo, SegundoDocumentoDoFornecedorImportaComoOPrimeiroNoArquivo) { importaDuasVezes(conn()); }

TEST(CorpusServidor, SegundoDocumentoDoFornecedorImportaComoOPrimeiroNoServidor)
{
    if (!korva::test::ServerDb::available())
        GTEST_SKIP() << korva::test::ServerDb::skipReason();
    korva::test::ServerDb servidor;
    auto c = servidor.open();
    platform::db::Database principal(QStringLiteral("Data_Base"));
    principal.adopt(c.get());
    importaDuasVezes(*c);
    principal.close();
}

TEST_F(CorpusArquivo, DocumentosPublicosImportamComoAutorizadosNoArquivo) { importaCorpus(conn(), Corpus); }

// An import tax counted in vNF, the FCP of the ST and a deducted exemption reach the stored
// invoice where its own total takes them; an exemption the issuer does not deduct stays out.
class CorpusVariante : public korva::test::BizDbTest, public testing::WithParamInterface<size_t> {};
TEST_P(CorpusVariante, PartesDoTotalChegamANotaNoArquivo) { importaCorpus(conn(), std::span(Variantes).subspan(GetParam(), 1)); }
INSTANTIATE_TEST_SUITE_P(Variantes, CorpusVariante, testing::Range(size_t(0), std::size(Variantes)));

TEST(CorpusServidor, DocumentosPublicosImportamComoAutorizadosNoServidor)
{
    if (!korva::test::ServerDb::available())
        GTEST_SKIP() << korva::test::ServerDb::skipReason();
    korva::test::ServerDb servidor;
    auto c = servidor.open();
    platform::db::Database principal(QStringLiteral("Data_Base"));
    principal.adopt(c.get());
    importaCorpus(*c, Corpus);
    principal.close();
}

TEST(CorpusServidor, PartesDoTotalChegamANotaNoServidor)
{
    if (!korva::test::ServerDb::available())
        GTEST_SKIP() << korva::test::ServerDb::skipReason();
    for (size_t i = 0; i < std::size(Variantes); ++i) {
        korva::test::ServerDb servidor;
        auto c = servidor.open();
        platform::db::Database principal(QStringLiteral("Data_Base"));
        principal.adopt(c.get());
        importaCorpus(*c, std::span(Variantes).subspan(i, 1));
        principal.close();
    }
}

} // namespace
