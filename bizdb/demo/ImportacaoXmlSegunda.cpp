// Demo documents of the second mapping window (NF-e 3.10 and CT-e 2.00), written into
// xml-demo/ beside the database with the first window's: an NF-e 3.10 of Embalagens Pantanal
// (the box 1002, category 2) and a CT-e 2.00 of Transportadora Campo Belo (its two freight
// components, category 3), both addressed to company 1 and mapped in full by the demo rows.
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

namespace {

// 100 UN of the box at 4.50 (ICMS 00, IPI 53, PIS/COFINS 01) and one instalment of the total.
QString nfe310Demo(const QDate& emissao)
{
    // The literals and the yyMM of the date join into the 43 digits before the check digit: 50,
    // the year and month, the supplier's CNPJ, model 55, series 001, number 000007501, emission
    // type 1 and code 40007501. The last character of the completed key is later printed as cDV.
    // An invalid date formats as an empty text and would shift every later position. Only year and
    // month enter the key, so two dates of the same month give the same key.
    const QString chave = completaChaveAcesso(QStringLiteral("50") + emissao.toString(QStringLiteral("yyMM"))
                                              + QStringLiteral("33444555000172") + QStringLiteral("55001000007501140007501"));
    // The five values go in with one multi-argument arg call, which fills both places of %1 (the
    // Id and chNFe) with the same key. %2 is mid(35, 8), the digits after the first 35
    // (2+4+14+2+3+9+1), here 40007501. The amounts are fixed text, so a change of quantity or
    // price must be carried through by hand: 100 x 4.50 = 450.00, ICMS 12 % = 54.00, PIS 1.65 % =
    // 7.425 written as 7.43, COFINS 7.60 % = 34.20, and the same 450.00 in vNF, fat and dup.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.10\"><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
               "<infNFe versao=\"3.10\" Id=\"NFe%1\"><ide><cUF>50</cUF><cNF>%2</cNF><natOp>VENDA DE MERCADORIA</natOp>"
               "<indPag>1</indPag><mod>55</mod><serie>1</serie><nNF>7501</nNF><dhEmi>%3T09:00:00-04:00</dhEmi><tpNF>1</tpNF>"
               "<idDest>1</idDest><cMunFG>5002704</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>%4</cDV><tpAmb>2</tpAmb>"
               "<finNFe>1</finNFe><indFinal>0</indFinal><indPres>9</indPres><procEmi>0</procEmi><verProc>3.10</verProc></ide>"
               "<emit><CNPJ>33444555000172</CNPJ><xNome>EMBALAGENS PANTANAL LTDA</xNome><enderEmit><xLgr>AV DAS EMBALAGENS</xLgr>"
               "<nro>100</nro><xBairro>INDUSTRIAL</xBairro><cMun>5002704</cMun><xMun>CAMPO GRANDE</xMun><UF>MS</UF></enderEmit>"
               "<IE>283000222</IE><CRT>3</CRT></emit>"
               "<dest><CNPJ>12345678000195</CNPJ><xNome>FRIGORIFICO VALE VERDE LTDA</xNome><enderDest><xLgr>ROD BR 163</xLgr>"
               "<nro>KM 10</nro><xBairro>ZONA RURAL</xBairro><cMun>5002704</cMun><xMun>CAMPO GRANDE</xMun><UF>MS</UF></enderDest>"
               "<indIEDest>1</indIEDest><IE>283000100</IE></dest>"
               "<det nItem=\"1\"><prod><cProd>SUP-7302</cProd><cEAN></cEAN><xProd>CAIXA DE PAPELAO ONDULADO</xProd><NCM>48191000</NCM>"
               "<CFOP>5101</CFOP><uCom>UN</uCom><qCom>100.0000</qCom><vUnCom>4.5000000000</vUnCom><vProd>450.00</vProd><cEANTrib></cEANTrib>"
               "<uTrib>UN</uTrib><qTrib>100.0000</qTrib><vUnTrib>4.5000000000</vUnTrib><indTot>1</indTot></prod>"
               "<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>450.00</vBC><pICMS>12.00</pICMS>"
               "<vICMS>54.00</vICMS></ICMS00></ICMS><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"
               "<PIS><PISAliq><CST>01</CST><vBC>450.00</vBC><pPIS>1.65</pPIS><vPIS>7.43</vPIS></PISAliq></PIS>"
               "<COFINS><COFINSAliq><CST>01</CST><vBC>450.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>34.20</vCOFINS></COFINSAliq>"
               "</COFINS></imposto></det>"
               "<total><ICMSTot><vBC>450.00</vBC><vICMS>54.00</vICMS><vICMSDeson>0.00</vICMSDeson><vBCST>0.00</vBCST><vST>0.00</vST>"
               "<vProd>450.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI>"
               "<vPIS>7.43</vPIS><vCOFINS>34.20</vCOFINS><vOutro>0.00</vOutro><vNF>450.00</vNF></ICMSTot></total>"
               "<transp><modFrete>0</modFrete><vol><qVol>4</qVol><esp>FARDO</esp><pesoL>80.000</pesoL><pesoB>84.000</pesoB></vol>"
               "</transp><cobr><fat><nFat>7501</nFat><vOrig>450.00</vOrig><vLiq>450.00</vLiq></fat>"
               "<dup><nDup>001</nDup><dVenc>%5</dVenc><vDup>450.00</vDup></dup></cobr></infNFe></NFe>"
               "<protNFe versao=\"3.10\"><infProt><tpAmb>2</tpAmb><chNFe>%1</chNFe><cStat>100</cStat>"
               "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>\n")
        .arg(chave, chave.mid(35, 8), emissao.toString(Qt::ISODate), chave.right(1), emissao.addDays(30).toString(Qt::ISODate));
}

// The freight of Transportadora Campo Belo (supplier 130) inside MS: "FRETE VALOR" 420.00 and
// "TAXA PEDAGIO" 60.00, ICMS 00 at 12 %, one bill of the whole.
QString cte200Demo(const QDate& emissao)
{
    // Laid out like the NF-e key, with the carrier's CNPJ, model 57, number 000008701 and code
    // 50008701, so the same offsets serve to cut it. The model, series and number are typed again
    // in the mod, serie and nCT tags and must stay equal to the digits here.
    const QString chave = completaChaveAcesso(QStringLiteral("50") + emissao.toString(QStringLiteral("yyMM"))
                                              + QStringLiteral("48123456000175") + QStringLiteral("57001000008701150008701"));
    // The components must add up to the total, 420.00 + 60.00 = 480.00, which is also the ICMS
    // base (12 % = 57.60) and the value of the bill. The sender is the NF-e's supplier and the
    // cargo value its 450.00. Here %5 is two days before the issue, the date of the carried
    // invoice 3121, where the NF-e uses that place for a due date 30 days ahead. The bill has no
    // dup, so this document gives no due date.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"2.00\"><CTe xmlns=\"http://www.portalfiscal.inf.br/cte\">"
               "<infCte versao=\"2.00\" Id=\"CTe%1\"><ide><cUF>50</cUF><cCT>%2</cCT><CFOP>5352</CFOP>"
               "<natOp>PRESTACAO DE SERVICO DE TRANSPORTE</natOp><forPag>1</forPag><mod>57</mod><serie>1</serie><nCT>8701</nCT>"
               "<dhEmi>%3T07:30:00</dhEmi><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>%4</cDV><tpAmb>2</tpAmb><tpCTe>0</tpCTe>"
               "<procEmi>0</procEmi><verProc>2.00</verProc><cMunEnv>5002704</cMunEnv><xMunEnv>CAMPO GRANDE</xMunEnv>"
               "<UFEnv>MS</UFEnv><modal>01</modal><tpServ>0</tpServ><cMunIni>5002704</cMunIni><xMunIni>CAMPO GRANDE</xMunIni>"
               "<UFIni>MS</UFIni><cMunFim>5003207</cMunFim><xMunFim>CORUMBA</xMunFim><UFFim>MS</UFFim><retira>1</retira>"
               "<toma03><toma>3</toma></toma03></ide>"
               "<emit><CNPJ>48123456000175</CNPJ><IE>283000333</IE><xNome>TRANSPORTADORA CAMPO BELO LTDA</xNome>"
               "<enderEmit><xLgr>RUA DOS CAMINHONEIROS</xLgr><nro>55</nro><xBairro>INDUSTRIAL</xBairro><cMun>5002704</cMun>"
               "<xMun>CAMPO GRANDE</xMun><UF>MS</UF></enderEmit></emit>"
               "<rem><CNPJ>33444555000172</CNPJ><IE>283000222</IE><xNome>EMBALAGENS PANTANAL LTDA</xNome></rem>"
               "<dest><CNPJ>12345678000195</CNPJ><IE>283000100</IE><xNome>FRIGORIFICO VALE VERDE LTDA</xNome></dest>"
               "<vPrest><vTPrest>480.00</vTPrest><vRec>480.00</vRec><Comp><xNome>FRETE VALOR</xNome><vComp>420.00</vComp></Comp>"
               "<Comp><xNome>TAXA PEDAGIO</xNome><vComp>60.00</vComp></Comp></vPrest>"
               "<imp><ICMS><ICMS00><CST>00</CST><vBC>480.00</vBC><pICMS>12.00</pICMS><vICMS>57.60</vICMS></ICMS00></ICMS></imp>"
               "<infCTeNorm><infCarga><vCarga>450.00</vCarga><proPred>EMBALAGENS</proPred></infCarga>"
               "<infDoc><infNF><mod>01</mod><serie>1</serie><nDoc>3121</nDoc><dEmi>%5</dEmi><vNF>310.00</vNF></infNF></infDoc>"
               "<cobr><fat><nFat>8701</nFat><vOrig>480.00</vOrig><vLiq>480.00</vLiq></fat></cobr></infCTeNorm></infCte></CTe>"
               "<protCTe versao=\"2.00\"><infProt><tpAmb>2</tpAmb><chCTe>%1</chCTe><cStat>100</cStat>"
               "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe></cteProc>\n")
        .arg(chave, chave.mid(35, 8), emissao.toString(Qt::ISODate), chave.right(1), emissao.addDays(-2).toString(Qt::ISODate));
}

} // namespace

// Pairs each file name with its complete XML text and writes nothing itself: storing the files is
// left to the caller. Both documents are built from the same date, which must be valid because the
// keys, issue dates and derived dates all come from it.
std::vector<std::pair<QString, QString>> documentosXmlSegunda(const QDate& emissao)
{
    // The names repeat the layout version and document number that are fixed inside the builders
    // (7501 and 8701), so renumbering a document means changing its key, its tags and its name
    // together. The date is not part of the name, so another date yields the same two names with
    // new content.
    return {{QStringLiteral("nfe-3.10-7501-embalagens-pantanal.xml"), nfe310Demo(emissao)},
            {QStringLiteral("cte-2.00-8701-transportadora-campo-belo.xml"), cte200Demo(emissao)}};
}

} // namespace bizdb::demo
