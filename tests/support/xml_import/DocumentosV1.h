/*
 * Turns an NFe or CTe struct into the XML text of a processed document, sharing the access key and
 * number formatting of the newer layouts' builders. A test changes a few fields and passes the
 * struct to nfe200() or cte104(), which derive the totals through totalNFe() and totalCTe();
 * calling those two with the same struct gives a test the expected total. Fragments and names are
 * inserted unescaped and unchecked, so they must already be well-formed XML.
 */
#pragma once
// Processed supplier documents of the oldest layouts for the first mapping window's tests and
// benchmark: an NF-e 2.00 (issue date in dEmi, volumes, instalments, any ICMS group as a
// fragment) and a CT-e 1.04 (taker, components, bill and instalments, the sender's
// documents). The parties are the demo's: company 1 (12345678000195) buys from Embalagens
// Pantanal (supplier 102, 33444555000172) and pays freight to Transportadora Campo Belo (130,
// 48123456000175).
#include "tests/support/xml_import/DocumentosFiscais.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace korva::test::xml1 {

using korva::test::xml::chaveAcesso;
using korva::test::xml::valor;

// By default 10 units at 5.00, so 50.00 gross. Freight, discount and other charges count in the
// invoice's total but not in the item's tax bases.
struct Item {
    QString cProd = QStringLiteral("SUP-7302");
    QString xProd = QStringLiteral("CAIXA DE PAPELAO");
    QString cfop = QStringLiteral("5101");
    QString uCom = QStringLiteral("UN");
    double qCom = 10;
    double vUnCom = 5;
    double vFrete = 0, vDesc = 0, vOutro = 0;
    // The ICMS as written inside <ICMS>; empty: ICMS00 at 17 % on the item's value.
    QString icms;
    // The IPI group inside <IPI>; empty: IPINT with CST 53.
    QString ipi;
    // Only the CST can be chosen; nfe200() fixes the rates at 1.65 and 7.60 %.
    QString cstPis = QStringLiteral("01"), cstCofins = QStringLiteral("01");
};

// Becomes one vol element, its weights written with three decimals and its quantity fixed at 1.
struct Volume {
    QString esp;
    double pesoL, pesoB;
};

// A default-constructed NFe is already a complete invoice with one item, no volumes and no
// instalments. The date is worked out when the struct is created, so a test comparing it should
// read emissao back from the struct.
struct NFe {
    int numero = 7401;
    QDate emissao = QDate::currentDate().addDays(-1);
    QString emitente = QStringLiteral("33444555000172");
    QString modFrete = QStringLiteral("0");
    std::vector<Item> itens{Item{}};
    std::vector<Volume> volumes;
    std::vector<korva::test::xml::Duplicata> duplicatas;
    // Set by hand: it is not gathered from the items' ipi fragments, so a test that gives an item
    // an IPI value adds the same amount here.
    double vIPI = 0;   // the total's vIPI (items carry their own IPI groups)
};

inline double brutoItem(const Item& i) { return i.qCom * i.vUnCom; }

// The fragment for an item's icms field when only base or rate differ from the default. A base of
// 50.00 at 17 % gives a vICMS of 8.50.
inline QString icms00(double base, double aliquota = 17)
{
    return QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>%1</vBC><pICMS>%2</pICMS><vICMS>%3</vICMS>"
                          "</ICMS00>")
        .arg(valor(base), valor(aliquota), valor(base * aliquota / 100));
}

// With the default item, freight of 10.00, a discount of 5.00 and vIPI of 2.50, the result is
// 50.00 + 10.00 - 5.00 + 2.50 = 57.50. Without items only vIPI is left.
inline double totalNFe(const NFe& n)
{
    double t = n.vIPI;
    for (const Item& i : n.itens)
        t += brutoItem(i) - i.vDesc + i.vOutro + i.vFrete;
    return t;
}

inline QString nfe200(const NFe& n)
{
    // Another base than nfe() uses, so the same issuer, number and month give different keys in
    // the two layouts. The code stays at eight digits for numbers up to 59999999.
    const QString k = chaveAcesso(55, n.emitente, n.numero, 40000000 + n.numero, n.emissao);
    QString det;
    double vProd = 0, vDesc = 0, vOutro = 0, vFrete = 0;
    for (size_t i = 0; i < n.itens.size(); ++i) {
        const Item& it = n.itens[i];
        const double bruto = brutoItem(it);
        vProd += bruto;
        vDesc += it.vDesc;
        vOutro += it.vOutro;
        vFrete += it.vFrete;
        // The item's number fills %1 on its own, and the strings that follow fill %2 to %8 in one
        // pass. Unlike nfe(), the unit price has four decimals, so a finer price is rounded in the
        // XML while vProd uses the exact one.
        det += QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN/><xProd>%3</xProd><NCM>48191000</NCM><CFOP>%4</CFOP>"
                              "<uCom>%5</uCom><qCom>%6</qCom><vUnCom>%7</vUnCom><vProd>%8</vProd><cEANTrib/><uTrib>%5</uTrib>"
                              "<qTrib>%6</qTrib><vUnTrib>%7</vUnTrib>")
                   .arg(i + 1)
                   .arg(it.cProd, it.xProd, it.cfop, it.uCom, valor(it.qCom, 4), valor(it.vUnCom, 4), valor(bruto));
        // As in the 4.00 layout, a zero amount has no element, and the order of the three is
        // fixed.
        if (it.vFrete > 0)
            det += QStringLiteral("<vFrete>%1</vFrete>").arg(valor(it.vFrete));
        if (it.vDesc > 0)
            det += QStringLiteral("<vDesc>%1</vDesc>").arg(valor(it.vDesc));
        if (it.vOutro > 0)
            det += QStringLiteral("<vOutro>%1</vOutro>").arg(valor(it.vOutro));
        // One call fills all the markers, so a percent sign inside an icms or ipi fragment stays
        // as it is. A fragment replaces the whole group, its own tags included, while PIS and
        // COFINS are worked out from the gross value: 100.00 gives 1.65 and 7.60.
        det += QStringLiteral("<indTot>1</indTot></prod><imposto><ICMS>%1</ICMS><IPI><cEnq>999</cEnq>%2</IPI>"
                              "<PIS><PISAliq><CST>%3</CST><vBC>%4</vBC><pPIS>1.65</pPIS><vPIS>%5</vPIS></PISAliq></PIS>"
                              "<COFINS><COFINSAliq><CST>%6</CST><vBC>%4</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>%7</vCOFINS>"
                              "</COFINSAliq></COFINS></imposto></det>")
                   .arg(it.icms.isEmpty() ? icms00(bruto) : it.icms,
                        it.ipi.isEmpty() ? QStringLiteral("<IPINT><CST>53</CST></IPINT>") : it.ipi, it.cstPis, valor(bruto),
                        valor(bruto * 0.0165), it.cstCofins, valor(bruto * 0.076));
    }
    QString vol;
    for (const Volume& v : n.volumes)
        vol += QStringLiteral("<vol><qVol>1</qVol><esp>%1</esp><pesoL>%2</pesoL><pesoB>%3</pesoB></vol>")
                   .arg(v.esp, valor(v.pesoL, 3), valor(v.pesoB, 3));
    const double vNF = totalNFe(n);
    QString cobr;
    // No instalments means no cobr group at all; there is no way to ask for a bill alone here, as
    // there is in CTe.
    if (!n.duplicatas.empty()) {
        cobr = QStringLiteral("<cobr><fat><nFat>%1</nFat><vOrig>%2</vOrig><vLiq>%2</vLiq></fat>").arg(n.numero).arg(valor(vNF));
        for (const auto& d : n.duplicatas)
            cobr += QStringLiteral("<dup><nDup>%1</nDup><dVenc>%2</dVenc><vDup>%3</vDup></dup>")
                        .arg(d.nDup, d.vencimento.toString(Qt::ISODate), valor(d.valor));
        cobr += QStringLiteral("</cobr>");
    }
    // This layout dates the issue with a plain day in dEmi, and repeats the key's last digit in
    // cDV. In the totals, the ICMS, PIS and COFINS amounts are written as 0.00 whatever the items
    // carry; products, freight, discount, IPI, other charges and vNF follow the struct.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                          "versao=\"2.00\"><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"2.00\" Id=\"NFe%1\">"
                          "<ide><cUF>50</cUF><cNF>%2</cNF><natOp>VENDA</natOp><indPag>1</indPag><mod>55</mod><serie>1</serie>"
                          "<nNF>%3</nNF><dEmi>%4</dEmi><tpNF>1</tpNF><cMunFG>5002704</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis>"
                          "<cDV>%5</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><procEmi>0</procEmi><verProc>2.0</verProc></ide>"
                          "<emit><CNPJ>%6</CNPJ><xNome>EMBALAGENS PANTANAL LTDA</xNome><enderEmit><UF>MS</UF></enderEmit>"
                          "<IE>283000222</IE><CRT>3</CRT></emit><dest><CNPJ>12345678000195</CNPJ>"
                          "<xNome>FRIGORIFICO VALE VERDE LTDA</xNome><enderDest><UF>MS</UF></enderDest></dest>")
               .arg(k, k.mid(35, 8), QString::number(n.numero), n.emissao.toString(Qt::ISODate), k.right(1), n.emitente)
           + det
           + QStringLiteral("<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vBCST>0.00</vBCST><vST>0.00</vST><vProd>%1</vProd>"
                            "<vFrete>%2</vFrete><vSeg>0.00</vSeg><vDesc>%3</vDesc><vII>0.00</vII><vIPI>%4</vIPI>"
                            "<vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>%5</vOutro><vNF>%6</vNF></ICMSTot></total>"
                            "<transp><modFrete>%7</modFrete>%8</transp>")
                 .arg(valor(vProd), valor(vFrete), valor(vDesc), valor(n.vIPI), valor(vOutro), valor(vNF), n.modFrete, vol)
           + cobr
           + QStringLiteral("</infNFe></NFe><protNFe versao=\"2.00\"><infProt><chNFe>%1</chNFe><cStat>100</cStat>"
                            "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>")
                 .arg(k);
}

// Without components and with total left at 0 the document is worth 0.00, so a test sets at least
// one of them.
struct CTe {
    int numero = 8201;
    QDate emissao = QDate::currentDate().addDays(-1);
    // The taker group as written inside <ide> ("" none): <toma03>, or <toma3> of later layouts.
    QString tomador = QStringLiteral("<toma03><toma>3</toma></toma03>");
    // Written out even when total is set, and then free to add up to something else.
    std::vector<korva::test::xml::Componente> componentes;
    double total = 0;   // vTPrest; 0: the components' sum
    // The ICMS group as written inside <imp><ICMS>; empty: ICMS00 at 12 % on the total.
    QString icms;
    // The bill: a fat of the total and these instalments.
    std::vector<korva::test::xml::Duplicata> duplicatas;
    // When false, instalments are still written, in a cobr without fat; with no instalments
    // either, cobr disappears.
    bool fatura = true;
    // The sender's documents (inside <rem>): paper invoices and NF-e keys.
    QString infNF;
    // Full access keys, such as chaveAcesso() returns; they are written after infNF.
    QStringList chavesNFe;
};

// A positive total wins over the components. Otherwise they are added up: 300.00 and 50.00 give
// 350.00.
inline double totalCTe(const CTe& c)
{
    if (c.total > 0)
        return c.total;
    double t = 0;
    for (const auto& k : c.componentes)
        t += k.valor;
    return t;
}

inline QString cte104(const CTe& c)
{
    // The issuer is fixed, so within a month two documents differ in key only through their
    // number.
    const QString k = chaveAcesso(57, QStringLiteral("48123456000175"), c.numero, 50000000 + c.numero, c.emissao);
    const double total = totalCTe(c);
    QString comp;
    for (const auto& x : c.componentes)
        comp += QStringLiteral("<Comp><xNome>%1</xNome><vComp>%2</vComp></Comp>").arg(x.nome, valor(x.valor));
    // This layout lists the documents inside the sender's group, not in an infDoc as cte() does.
    QString docs = c.infNF;
    for (const QString& ch : c.chavesNFe)
        docs += QStringLiteral("<infNFe><chave>%1</chave></infNFe>").arg(ch);
    QString cobr;
    // Either a bill or an instalment is enough to open the group; fat comes before the dup
    // elements.
    if (c.fatura || !c.duplicatas.empty()) {
        cobr = QStringLiteral("<cobr>");
        if (c.fatura)
            cobr += QStringLiteral("<fat><nFat>%1</nFat><vOrig>%2</vOrig><vLiq>%2</vLiq></fat>").arg(c.numero).arg(valor(total));
        for (const auto& d : c.duplicatas)
            cobr += QStringLiteral("<dup><nDup>%1</nDup><dVenc>%2</dVenc><vDup>%3</vDup></dup>")
                        .arg(d.nDup, d.vencimento.toString(Qt::ISODate), valor(d.valor));
        cobr += QStringLiteral("</cobr>");
    }
    // A given fragment replaces the group as a whole, and its amounts are then the test's own. The
    // default on a total of 350.00 gives a vICMS of 42.00.
    const QString icms = c.icms.isEmpty()
                             ? QStringLiteral("<ICMS00><CST>00</CST><vBC>%1</vBC><pICMS>12.00</pICMS><vICMS>%2</vICMS></ICMS00>")
                                   .arg(valor(total), valor(total * 0.12))
                             : c.icms;
    // Sender, dispatcher, receiver and recipient are four different companies, so the code in
    // tomador decides which of them is the taker. The ICMS goes in with a second call that
    // searches the text already filled in, so the taker group, the sender's documents and the
    // component names must not contain a percent sign followed by a digit.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" "
                          "versao=\"1.04\"><CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte versao=\"1.04\" Id=\"CTe%1\">"
                          "<ide><cUF>50</cUF><cCT>%2</cCT><CFOP>5352</CFOP><natOp>PRESTACAO DE SERVICO DE TRANSPORTE</natOp>"
                          "<forPag>1</forPag><mod>57</mod><serie>1</serie><nCT>%3</nCT><dhEmi>%4T07:30:00</dhEmi><tpImp>1</tpImp>"
                          "<tpEmis>1</tpEmis><cDV>%5</cDV><tpAmb>2</tpAmb><tpCTe>0</tpCTe><procEmi>0</procEmi><verProc>1.04</verProc>"
                          "<cMunEnv>5002704</cMunEnv><modal>01</modal><tpServ>0</tpServ><cMunIni>5003702</cMunIni><UFIni>MS</UFIni>"
                          "<cMunFim>5002704</cMunFim><UFFim>MS</UFFim><retira>1</retira>%6</ide>"
                          "<emit><CNPJ>48123456000175</CNPJ><xNome>TRANSPORTADORA CAMPO BELO LTDA</xNome><enderEmit><UF>MS</UF>"
                          "</enderEmit></emit><rem><CNPJ>33444555000172</CNPJ><xNome>EMBALAGENS PANTANAL LTDA</xNome>%7</rem>"
                          "<exped><CNPJ>60701190000104</CNPJ><xNome>SAL MINERAL CERRADO S/A</xNome></exped>"
                          "<receb><CNPJ>11222333000181</CNPJ><xNome>AGROPECUARIA BOA ESPERANCA LTDA</xNome></receb>"
                          "<dest><CNPJ>12345678000195</CNPJ><xNome>FRIGORIFICO VALE VERDE LTDA</xNome></dest>"
                          "<vPrest><vTPrest>%8</vTPrest><vRec>%8</vRec>%9</vPrest><imp><ICMS>%10</ICMS></imp>")
               .arg(k, k.mid(35, 8), QString::number(c.numero), c.emissao.toString(Qt::ISODate), k.right(1), c.tomador, docs,
                    valor(total), comp)
               .arg(icms)
           + QStringLiteral("<infCTeNorm><infCarga><vMerc>1000.00</vMerc></infCarga>%1</infCTeNorm></infCte></CTe>"
                            "<protCTe versao=\"1.04\"><infProt><chCTe>%2</chCTe><cStat>100</cStat>"
                            "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe></cteProc>")
                 .arg(cobr, k);
}

} // namespace korva::test::xml1
