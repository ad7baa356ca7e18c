/*
 * Builds the XML as strings from plain structs the caller fills in. nfe() and cte() first make the
 * access key with chaveAcesso(); the document's Id, its numeric code and the key in the protocol
 * all come from it, so they agree. nfe() walks the items once, writing each one while adding up
 * the totals, whereas cte() takes its total from the caller. Text goes in unescaped, so names and
 * codes must already be valid inside XML.
 */
#pragma once
// Processed supplier documents for the import's tests and benchmark: an NF-e 4.00 with as
// many items as asked (each with its own ICMS group, IPI, PIS and COFINS) and its
// instalments, and a CT-e 3.00 or 4.00 with its components, referenced documents and bill.
// The parties are the demo's: company 1 (CNPJ 12345678000195) buys from supplier 101
// (11222333000181, materials linked by cProd) and pays freight to the carrier 104.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace korva::test::xml {

// The defaults describe a complete item, 100 KG at 10.00, so a test sets only the fields it is
// about. The ICMS group and its CST are separate fields that nothing ties together: a test
// choosing "ICMS20" sets cstIcms as well.
struct ItemNFe {
    QString cProd = QStringLiteral("SUP-7301");
    QString xProd = QStringLiteral("BOI GORDO PARA ABATE");
    QString cfop = QStringLiteral("5101");
    QString uCom = QStringLiteral("KG");
    double qCom = 100;
    double vUnCom = 10;
    double vDesc = 0, vOutro = 0, vFrete = 0;
    // The ICMS group as written inside <ICMS>: e.g. "ICMS00", "ICMS20", "ICMS60".
    QString grupoIcms = QStringLiteral("ICMS00");
    QString cstIcms = QStringLiteral("00");
    double pICMS = 12, pRedBC = 0;
    QString cstIpi = QStringLiteral("53");      // IPINT
    QString cstPis = QStringLiteral("01"), cstCofins = QStringLiteral("01");
    double pPIS = 1.65, pCOFINS = 7.6;
    QString xPed;
};

// Written as given: the amounts are not compared with the invoice's total, and an invalid
// vencimento comes out as an empty dVenc.
struct Duplicata {
    QString nDup;
    QDate vencimento;
    double valor;
};

// QString::number ignores the locale, so the separator is a point and thousands are not grouped,
// as the XML needs: valor(1234.5) gives "1234.50" and valor(100, 4) gives "100.0000".
inline QString valor(double v, int casas = 2) { return QString::number(v, 'f', casas); }

// A 44-digit access key with its check digit (modulus 11).
inline QString chaveAcesso(int modelo, const QString& cnpj, int numero, int codigo, const QDate& emissao)
{
    // The parts add up to 43 digits (2+4+14+2+3+9+1+8), provided cnpj is 14 bare digits, modelo
    // has two and codigo at most eight: rightJustified pads short numbers but does not cut long
    // ones. An issue date in June 2024 contributes "2406".
    QString c = QStringLiteral("50") + emissao.toString(QStringLiteral("yyMM")) + cnpj + QString::number(modelo)
                + QStringLiteral("001") + QString::number(numero).rightJustified(9, u'0') + QStringLiteral("1")
                + QString::number(codigo).rightJustified(8, u'0');
    // Weights run from 2 to 9 starting at the rightmost digit, then begin again at 2.
    int soma = 0, peso = 2;
    for (int i = c.size() - 1; i >= 0; --i) {
        soma += c.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0. A
    // sum of 200 leaves 2, and the digit is 9.
    const int resto = soma % 11;
    return c + QString::number(resto < 2 ? 0 : 11 - resto);
}

// The default date is read at each call and its year and month enter the key, so a test that
// compares dates or keys across calls should pass emissao itself.
inline QString nfe(int numero, const std::vector<ItemNFe>& itens, const std::vector<Duplicata>& dups,
                   const QDate& emissao = QDate::currentDate(), const QString& emitente = QStringLiteral("11222333000181"),
                   const QString& modFrete = QStringLiteral("9"))
{
    // The base of 20000000 keeps the code at eight digits for numbers up to 79999999 and ties it
    // to the number: 7301 gives 20007301.
    const QString k = chaveAcesso(55, emitente, numero, 20000000 + numero, emissao);
    QString det;
    // The sums run on unrounded doubles; amounts are rounded to cents only when written.
    double vProd = 0, vDesc = 0, vOutro = 0, vFrete = 0, vICMS = 0, vPIS = 0, vCOFINS = 0;
    for (size_t i = 0; i < itens.size(); ++i) {
        const ItemNFe& it = itens[i];
        const double bruto = it.qCom * it.vUnCom;
        vProd += bruto;
        vDesc += it.vDesc;
        vOutro += it.vOutro;
        vFrete += it.vFrete;
        // pRedBC is the percentage taken off the base: 1000.00 with 40 leaves 600.00, and 12 % of
        // that is 72.00. Discount, freight and other charges do not enter it.
        const double base = it.pRedBC > 0 ? bruto * (100 - it.pRedBC) / 100 : bruto;
        QString icms = QStringLiteral("<orig>0</orig><CST>%1</CST>").arg(it.cstIcms);
        // These two groups carry only origin and CST, and add nothing to the ICMS total. Any other
        // group name gets base, rate and value.
        if (it.grupoIcms != QStringLiteral("ICMS60") && it.grupoIcms != QStringLiteral("ICMS40")) {
            const double v = base * it.pICMS / 100;
            vICMS += v;
            icms += QStringLiteral("<modBC>3</modBC>");
            if (it.pRedBC > 0)
                icms += QStringLiteral("<pRedBC>%1</pRedBC>").arg(valor(it.pRedBC));
            icms += QStringLiteral("<vBC>%1</vBC><pICMS>%2</pICMS><vICMS>%3</vICMS>").arg(valor(base), valor(it.pICMS), valor(v));
        }
        // PIS and COFINS use the gross value, untouched by the ICMS reduction: 1000.00 at the
        // default rates gives 16.50 and 76.00.
        const double pis = bruto * it.pPIS / 100, cofins = bruto * it.pCOFINS / 100;
        vPIS += pis;
        vCOFINS += cofins;
        // The first call fills %1 and the second fills %2 to %8 in one pass, so a percent sign in
        // a product name is not taken for a marker. Unit, quantity and price appear twice because
        // the commercial and the taxable unit are the same here.
        det += QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>SEM GTIN</cEAN><xProd>%3</xProd><NCM>01022990</NCM>"
                              "<CFOP>%4</CFOP><uCom>%5</uCom><qCom>%6</qCom><vUnCom>%7</vUnCom><vProd>%8</vProd>"
                              "<cEANTrib>SEM GTIN</cEANTrib><uTrib>%5</uTrib><qTrib>%6</qTrib><vUnTrib>%7</vUnTrib>")
                   .arg(i + 1)
                   .arg(it.cProd, it.xProd, it.cfop, it.uCom, valor(it.qCom, 4), valor(it.vUnCom, 10), valor(bruto));
        // A zero amount leaves its element out. The NF-e layout fixes the sequence, so vFrete,
        // vDesc, vOutro, indTot and xPed must stay in this order.
        if (it.vFrete > 0)
            det += QStringLiteral("<vFrete>%1</vFrete>").arg(valor(it.vFrete));
        if (it.vDesc > 0)
            det += QStringLiteral("<vDesc>%1</vDesc>").arg(valor(it.vDesc));
        if (it.vOutro > 0)
            det += QStringLiteral("<vOutro>%1</vOutro>").arg(valor(it.vOutro));
        det += QStringLiteral("<indTot>1</indTot>");
        if (!it.xPed.isEmpty())
            det += QStringLiteral("<xPed>%1</xPed>").arg(it.xPed);
        // The last call fills %10, which Qt reads as marker ten and not as %1 followed by a zero.
        det += QStringLiteral("</prod><imposto><ICMS><%1>%2</%1></ICMS><IPI><cEnq>999</cEnq><IPINT><CST>%3</CST></IPINT></IPI>"
                              "<PIS><PISAliq><CST>%4</CST><vBC>%5</vBC><pPIS>%6</pPIS><vPIS>%7</vPIS></PISAliq></PIS>"
                              "<COFINS><COFINSAliq><CST>%8</CST><vBC>%5</vBC><pCOFINS>%9</pCOFINS><vCOFINS>%10</vCOFINS>"
                              "</COFINSAliq></COFINS></imposto></det>")
                   .arg(it.grupoIcms, icms, it.cstIpi, it.cstPis, valor(bruto), valor(it.pPIS), valor(pis), it.cstCofins,
                        valor(it.pCOFINS))
                   .arg(valor(cofins));
    }
    // IPI has no part in it because the items are written as IPINT, without a value. 1000.00 less
    // a discount of 50.00, plus 10.00 of other charges and 20.00 of freight, gives 980.00.
    const double vNF = vProd - vDesc + vOutro + vFrete;
    QString cobr;
    if (!dups.empty()) {
        cobr = QStringLiteral("<cobr><fat><nFat>%1</nFat><vOrig>%2</vOrig><vLiq>%2</vLiq></fat>").arg(numero).arg(valor(vNF));
        for (const Duplicata& d : dups)
            cobr += QStringLiteral("<dup><nDup>%1</nDup><dVenc>%2</dVenc><vDup>%3</vDup></dup>")
                        .arg(d.nDup, d.vencimento.toString(Qt::ISODate), valor(d.valor));
        cobr += QStringLiteral("</cobr>");
    }
    // Each piece receives its arguments before the pieces are joined, so the item and billing text
    // is not searched for markers again. k.mid(35, 8) is the codigo that chaveAcesso() put after
    // the first 35 digits.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
               "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe%1\"><ide><cUF>50</cUF>"
               "<cNF>%2</cNF><natOp>VENDA DE MERCADORIA</natOp><mod>55</mod><serie>1</serie><nNF>%3</nNF>"
               "<dhEmi>%4T09:00:00-04:00</dhEmi><tpNF>1</tpNF><tpEmis>1</tpEmis><tpAmb>2</tpAmb><finNFe>1</finNFe></ide>"
               "<emit><CNPJ>%5</CNPJ><xNome>AGROPECUARIA BOA ESPERANCA LTDA</xNome><enderEmit><UF>MS</UF></enderEmit>"
               "<IE>283000111</IE><CRT>3</CRT></emit>"
               "<dest><CNPJ>12345678000195</CNPJ><xNome>FRIGORIFICO VALE VERDE LTDA</xNome><enderDest><UF>MS</UF></enderDest>"
               "</dest>")
               .arg(k, k.mid(35, 8), QString::number(numero), emissao.toString(Qt::ISODate), emitente)
           + det
           + QStringLiteral("<total><ICMSTot><vBC>%1</vBC><vICMS>%2</vICMS><vST>0.00</vST><vProd>%3</vProd><vFrete>%4</vFrete>"
                            "<vDesc>%5</vDesc><vIPI>0.00</vIPI><vPIS>%6</vPIS><vCOFINS>%7</vCOFINS><vOutro>%8</vOutro>"
                            "<vNF>%9</vNF></ICMSTot></total><transp><modFrete>%10</modFrete>"
                            "<vol><qVol>1</qVol><esp>CAIXA</esp><pesoL>10.000</pesoL><pesoB>11.000</pesoB></vol></transp>")
                 .arg(valor(vProd), valor(vICMS), valor(vProd), valor(vFrete), valor(vDesc), valor(vPIS), valor(vCOFINS),
                      valor(vOutro), valor(vNF))
                 .arg(modFrete)
           + cobr
           + QStringLiteral("</infNFe></NFe><protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe><cStat>100</cStat>"
                            "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>")
                 .arg(k);
}

// One named part of the freight price; cte() does not compare the parts with its total.
struct Componente {
    QString nome;
    double valor;
};

// A CT-e of the demo's carrier (45723174000110) to company 1, inside MS (CFOP 5352).
inline QString cte(const QString& versao, int numero, double total, const std::vector<Componente>& componentes,
                   const QStringList& chavesNFe = {}, const QDate& emissao = QDate::currentDate())
{
    const QString k = chaveAcesso(57, QStringLiteral("45723174000110"), numero, 30000000 + numero, emissao);
    QString comp;
    for (const Componente& c : componentes)
        comp += QStringLiteral("<Comp><xNome>%1</xNome><vComp>%2</vComp></Comp>").arg(c.nome, valor(c.valor));
    QString docs;
    for (const QString& ch : chavesNFe)
        docs += QStringLiteral("<infNFe><chave>%1</chave></infNFe>").arg(ch);
    // versao changes only the version attributes, the body being the same for both layouts.
    // Without NF-e keys infDoc is written empty. ICMS is a fixed 12 % of the total: 500.00 gives
    // 60.00. Sender and recipient are the same company, so it is the taker as well.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"%1\">"
               "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte versao=\"%1\" Id=\"CTe%2\"><ide><cUF>50</cUF>"
               "<cCT>%3</cCT><CFOP>5352</CFOP><natOp>PRESTACAO DE SERVICO DE TRANSPORTE</natOp><mod>57</mod><serie>1</serie>"
               "<nCT>%4</nCT><dhEmi>%5T07:30:00-04:00</dhEmi><tpEmis>1</tpEmis><tpAmb>2</tpAmb><tpCTe>0</tpCTe><modal>01</modal>"
               "<tpServ>0</tpServ><cMunIni>5003702</cMunIni><UFIni>MS</UFIni><cMunFim>5002704</cMunFim><UFFim>MS</UFFim>"
               "<toma3><toma>0</toma></toma3></ide>"
               "<emit><CNPJ>45723174000110</CNPJ><xNome>TRANSPORTES RIO PARDO LTDA</xNome><enderEmit><UF>MS</UF></enderEmit></emit>"
               "<rem><CNPJ>12345678000195</CNPJ><xNome>FRIGORIFICO VALE VERDE LTDA</xNome></rem>"
               "<dest><CNPJ>12345678000195</CNPJ><xNome>FRIGORIFICO VALE VERDE LTDA</xNome></dest>"
               "<vPrest><vTPrest>%6</vTPrest><vRec>%6</vRec>%7</vPrest><imp><ICMS><ICMS00><CST>00</CST><vBC>%6</vBC>"
               "<pICMS>12.00</pICMS><vICMS>%8</vICMS></ICMS00></ICMS></imp>"
               "<infCTeNorm><infCarga><vCarga>1000.00</vCarga></infCarga><infDoc>%9</infDoc>"
               "<cobr><fat><nFat>%4</nFat><vOrig>%6</vOrig><vLiq>%6</vLiq></fat></cobr></infCTeNorm></infCte></CTe>"
               "<protCTe versao=\"%1\"><infProt><chCTe>%2</chCTe><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo>"
               "</infProt></protCTe></cteProc>")
        .arg(versao, k, k.mid(35, 8), QString::number(numero), emissao.toString(Qt::ISODate), valor(total), comp,
             valor(total * 0.12), docs);
}

} // namespace korva::test::xml
