// Demo of the first mapping window (NF-e 2.00 and CT-e 1.04): the suppliers' accented codes
// and the category mappings the demo documents need, a carrier of its own with the freight
// invoice it was last imported under, and the two documents themselves, written as files into
// xml-demo/ beside the database for `korva-host --import-xml`.
#include "bizdb/demo/Demo.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bizdb::demo {

namespace {

// Formats an amount the way the XML needs it: fixed notation with two decimals and a point,
// whatever the system locale, because QString::number uses the C locale. 1655 becomes "1655.00",
// with no thousands separator and no exponent.
QString doisDecimais(double v) { return QString::number(v, 'f', 2); }

// The NF-e 2.00 of Embalagens Pantanal (supplier 102): three items, two of the box 1002 (one
// under an accented code, in packs of 25), gloves 1008 with IPI 99 at 5 %, freight on the
// first item, two volumes and two instalments adding up to the total.
QString nfeDemo(const QDate& emissao)
{
    // Joins the first 43 digits of the access key: state 50, year and month of issue, the 14
    // digits of the issuer's CNPJ, then model 55, series 001, number 000007401, emission type 1
    // and the numeric code 40007401. An issue in March 2026 starts the key with 502603. The 44th
    // digit is the check digit. The key has to agree with the cUF, dEmi, CNPJ, mod, serie, nNF and
    // tpEmis fields written below, so a change to one of them belongs here too.
    const QString chave = completaChaveAcesso(QStringLiteral("50") + emissao.toString(QStringLiteral("yyMM"))
                                              + QStringLiteral("33444555000172") + QStringLiteral("55001000007401140007401"));
    // Items: 100 UN x 4.50 = 450.00 (+ 30.00 freight); 4 PCT x 110.00 = 440.00; 20 CX x 35.00 = 700.00 + IPI 35.00.
    const double total = 450 + 30 + 440 + 700 + 35;   // 1655.00
    // The single arg call with seven strings fills every marker in one pass, so text put in for
    // one marker is not searched for others. %2 and %4 are cut from the key itself: mid(35, 8)
    // gives cNF 40007401 and right(1) gives cDV. Only the total is computed; the tax sums and
    // instalments are literals that must be kept in step with the items: ICMS 81.60 + 74.80 +
    // 119.00 = 275.40 on a base of 1620.00, which includes the 30.00 freight, and 2 x 827.50 =
    // 1655.00.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
               "<infNFe versao=\"2.00\" Id=\"NFe%1\"><ide><cUF>50</cUF><cNF>%2</cNF><natOp>VENDA DE MERCADORIA</natOp>"
               "<indPag>1</indPag><mod>55</mod><serie>1</serie><nNF>7401</nNF><dEmi>%3</dEmi><tpNF>1</tpNF>"
               "<cMunFG>5002704</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>%4</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe>"
               "<procEmi>0</procEmi><verProc>2.0</verProc></ide>"
               "<emit><CNPJ>33444555000172</CNPJ><xNome>EMBALAGENS PANTANAL LTDA</xNome><enderEmit><xLgr>AV. DAS BANDEIRAS</xLgr>"
               "<nro>1200</nro><xBairro>CENTRO</xBairro><cMun>5002704</cMun><xMun>CAMPO GRANDE</xMun><UF>MS</UF></enderEmit>"
               "<IE>283000222</IE><CRT>3</CRT></emit>"
               "<dest><CNPJ>12345678000195</CNPJ><xNome>FRIGORIFICO VALE VERDE LTDA</xNome><enderDest><UF>MS</UF></enderDest></dest>"
               "<det nItem=\"1\"><prod><cProd>SUP-7302</cProd><cEAN/><xProd>CAIXA DE PAPELAO 20 KG</xProd><NCM>48191000</NCM>"
               "<CFOP>5101</CFOP><uCom>UN</uCom><qCom>100.0000</qCom><vUnCom>4.5000</vUnCom><vProd>450.00</vProd><cEANTrib/>"
               "<uTrib>UN</uTrib><qTrib>100.0000</qTrib><vUnTrib>4.5000</vUnTrib><vFrete>30.00</vFrete><indTot>1</indTot></prod>"
               "<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>480.00</vBC><pICMS>17.00</pICMS>"
               "<vICMS>81.60</vICMS></ICMS00></ICMS><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"
               "<PIS><PISAliq><CST>01</CST><vBC>450.00</vBC><pPIS>1.65</pPIS><vPIS>7.43</vPIS></PISAliq></PIS>"
               "<COFINS><COFINSAliq><CST>01</CST><vBC>450.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>34.20</vCOFINS></COFINSAliq>"
               "</COFINS></imposto></det>"
               "<det nItem=\"2\"><prod><cProd>CX-PAPELÃO-40</cProd><cEAN/><xProd>CAIXA DE PAPELÃO 20 KG (PACOTE 25)</xProd>"
               "<NCM>48191000</NCM><CFOP>5101</CFOP><uCom>PCT</uCom><qCom>4.0000</qCom><vUnCom>110.0000</vUnCom>"
               "<vProd>440.00</vProd><cEANTrib/><uTrib>PCT</uTrib><qTrib>4.0000</qTrib><vUnTrib>110.0000</vUnTrib>"
               "<indTot>1</indTot></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>440.00</vBC>"
               "<pICMS>17.00</pICMS><vICMS>74.80</vICMS></ICMS00></ICMS><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"
               "<PIS><PISAliq><CST>01</CST><vBC>440.00</vBC><pPIS>1.65</pPIS><vPIS>7.26</vPIS></PISAliq></PIS>"
               "<COFINS><COFINSAliq><CST>01</CST><vBC>440.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>33.44</vCOFINS></COFINSAliq>"
               "</COFINS></imposto></det>"
               "<det nItem=\"3\"><prod><cProd>LUVA-NITRÍLICA</cProd><cEAN/><xProd>LUVA NITRÍLICA CAIXA 100 UN</xProd>"
               "<NCM>40151900</NCM><CFOP>5101</CFOP><uCom>CX</uCom><qCom>20.0000</qCom><vUnCom>35.0000</vUnCom>"
               "<vProd>700.00</vProd><cEANTrib/><uTrib>CX</uTrib><qTrib>20.0000</qTrib><vUnTrib>35.0000</vUnTrib>"
               "<indTot>1</indTot></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>700.00</vBC>"
               "<pICMS>17.00</pICMS><vICMS>119.00</vICMS></ICMS00></ICMS><IPI><cEnq>999</cEnq><IPITrib><CST>99</CST>"
               "<vBC>700.00</vBC><pIPI>5.00</pIPI><vIPI>35.00</vIPI></IPITrib></IPI>"
               "<PIS><PISAliq><CST>01</CST><vBC>700.00</vBC><pPIS>1.65</pPIS><vPIS>11.55</vPIS></PISAliq></PIS>"
               "<COFINS><COFINSAliq><CST>02</CST><vBC>700.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>53.20</vCOFINS></COFINSAliq>"
               "</COFINS></imposto></det>"
               "<total><ICMSTot><vBC>1620.00</vBC><vICMS>275.40</vICMS><vBCST>0.00</vBCST><vST>0.00</vST><vProd>1590.00</vProd>"
               "<vFrete>30.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>35.00</vIPI><vPIS>26.24</vPIS>"
               "<vCOFINS>120.84</vCOFINS><vOutro>0.00</vOutro><vNF>%5</vNF></ICMSTot></total>"
               "<transp><modFrete>0</modFrete><transporta><xNome>EMBALAGENS PANTANAL LTDA</xNome><UF>MS</UF></transporta>"
               "<veicTransp><placa>NRT4C12</placa><UF>MS</UF></veicTransp>"
               "<vol><qVol>4</qVol><esp>FARDO</esp><pesoL>180.000</pesoL><pesoB>186.500</pesoB></vol>"
               "<vol><qVol>20</qVol><esp>CAIXA</esp><pesoL>24.000</pesoL><pesoB>26.000</pesoB></vol></transp>"
               "<cobr><fat><nFat>7401</nFat><vOrig>%5</vOrig><vLiq>%5</vLiq></fat>"
               "<dup><nDup>7401-1</nDup><dVenc>%6</dVenc><vDup>827.50</vDup></dup>"
               "<dup><nDup>7401-2</nDup><dVenc>%7</dVenc><vDup>827.50</vDup></dup></cobr>"
               "</infNFe></NFe><protNFe versao=\"2.00\"><infProt><tpAmb>2</tpAmb><chNFe>%1</chNFe><cStat>100</cStat>"
               "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>\n")
        .arg(chave, chave.mid(35, 8), emissao.toString(Qt::ISODate), chave.right(1), doisDecimais(total),
             emissao.addDays(30).toString(Qt::ISODate), emissao.addDays(60).toString(Qt::ISODate));
}

// The CT-e 1.04 of Transportadora Campo Belo (supplier 130) for the NF-e above: the taker
// given the later layouts' way (toma3, the recipient), two components, a bill with two
// instalments, and the sender's paper invoice and NF-e.
QString cteDemo(const QDate& emissao, const QString& chaveNFe)
{
    // Same layout as the NF-e key, with the carrier's CNPJ, model 57, series 001, number
    // 000008201, emission type 1 and numeric code 50008201. The fixed widths matter, because cCT
    // and cDV are later cut from the key by position.
    const QString chave = completaChaveAcesso(QStringLiteral("50") + emissao.toString(QStringLiteral("yyMM"))
                                              + QStringLiteral("48123456000175") + QStringLiteral("57001000008201150008201"));
    // Ties the freight to the NF-e through %6, its access key, and through vMerc, a literal
    // 1655.00 that has to follow the total of nfeDemo. The amounts close among themselves:
    // components 420.00 + 60.00 = 480.00, ICMS 12 % of 480.00 = 57.60, instalments 2 x 240.00 =
    // 480.00. The paper invoice is dated two days before the CT-e, and the instalments fall due 15
    // and 45 days after it. The component names must stay equal to the descriptions FRETE VALOR
    // and TAXA PEDAGIO that importacaoXmlPrimeira registers.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"1.04\"><CTe xmlns=\"http://www.portalfiscal.inf.br/cte\">"
               "<infCte versao=\"1.04\" Id=\"CTe%1\"><ide><cUF>50</cUF><cCT>%2</cCT><CFOP>5352</CFOP>"
               "<natOp>PRESTACAO DE SERVICO DE TRANSPORTE</natOp><forPag>1</forPag><mod>57</mod><serie>1</serie><nCT>8201</nCT>"
               "<dhEmi>%3T07:30:00</dhEmi><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>%4</cDV><tpAmb>2</tpAmb><tpCTe>0</tpCTe>"
               "<procEmi>0</procEmi><verProc>1.04</verProc><cMunEnv>5002704</cMunEnv><xMunEnv>CAMPO GRANDE</xMunEnv>"
               "<UFEnv>MS</UFEnv><modal>01</modal><tpServ>0</tpServ><cMunIni>5002704</cMunIni><xMunIni>CAMPO GRANDE</xMunIni>"
               "<UFIni>MS</UFIni><cMunFim>5003207</cMunFim><xMunFim>CORUMBA</xMunFim><UFFim>MS</UFFim><retira>1</retira>"
               "<toma3><toma>3</toma></toma3></ide>"
               "<emit><CNPJ>48123456000175</CNPJ><IE>283000333</IE><xNome>TRANSPORTADORA CAMPO BELO LTDA</xNome>"
               "<enderEmit><xLgr>RUA DOS CAMINHONEIROS</xLgr><nro>55</nro><xBairro>INDUSTRIAL</xBairro><cMun>5002704</cMun>"
               "<xMun>CAMPO GRANDE</xMun><UF>MS</UF></enderEmit></emit>"
               "<rem><CNPJ>33444555000172</CNPJ><IE>283000222</IE><xNome>EMBALAGENS PANTANAL LTDA</xNome>"
               "<infNF><mod>01</mod><serie>1</serie><nDoc>3120</nDoc><dEmi>%5</dEmi><vBC>0.00</vBC><vICMS>0.00</vICMS>"
               "<vBCST>0.00</vBCST><vST>0.00</vST><vProd>310.00</vProd><vNF>310.00</vNF><nCFOP>5101</nCFOP></infNF>"
               "<infNFe><chave>%6</chave></infNFe></rem>"
               "<dest><CNPJ>12345678000195</CNPJ><IE>283000100</IE><xNome>FRIGORIFICO VALE VERDE LTDA</xNome></dest>"
               "<vPrest><vTPrest>480.00</vTPrest><vRec>480.00</vRec><Comp><xNome>FRETE VALOR</xNome><vComp>420.00</vComp></Comp>"
               "<Comp><xNome>TAXA PEDAGIO</xNome><vComp>60.00</vComp></Comp></vPrest>"
               "<imp><ICMS><ICMS00><CST>00</CST><vBC>480.00</vBC><pICMS>12.00</pICMS><vICMS>57.60</vICMS></ICMS00></ICMS></imp>"
               "<infCTeNorm><infCarga><vMerc>1655.00</vMerc><proPred>EMBALAGENS</proPred></infCarga>"
               "<cobr><fat><nFat>8201</nFat><vOrig>480.00</vOrig><vLiq>480.00</vLiq></fat>"
               "<dup><nDup>8201-1</nDup><dVenc>%7</dVenc><vDup>240.00</vDup></dup>"
               "<dup><nDup>8201-2</nDup><dVenc>%8</dVenc><vDup>240.00</vDup></dup></cobr></infCTeNorm></infCte></CTe>"
               "<protCTe versao=\"1.04\"><infProt><tpAmb>2</tpAmb><chCTe>%1</chCTe><cStat>100</cStat>"
               "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe></cteProc>\n")
        .arg(chave, chave.mid(35, 8), emissao.toString(Qt::ISODate), chave.right(1), emissao.addDays(-2).toString(Qt::ISODate),
             chaveNFe, emissao.addDays(15).toString(Qt::ISODate), emissao.addDays(45).toString(Qt::ISODate));
}

// Reads the key back from the finished NF-e text instead of building it a second time, so the CT-e
// quotes exactly the key the NF-e carries, check digit included.
QString chaveDaNFeDemo(const QString& nfe)
{
    // The search includes the opening quote and the NFe prefix, so it stops at the Id attribute of
    // infNFe and not at some other mention of the key.
    const int i = nfe.indexOf(QStringLiteral("Id=\"NFe"));
    // The searched text is 7 characters long, so i + 7 is the first digit and 44 is the full
    // length of a key. Without a match the result is a null string, which would leave the CT-e's
    // chave element empty.
    return i < 0 ? QString() : nfe.mid(i + 7, 44);
}

} // namespace

// Has to run after importacaoXml, because its freight parameters and the entry item refer to
// service 1010 and operation 1352, which that function inserts. It also needs materials 1002 and
// 1008, supplier 102 and entry categories 2 and 3 in place. The codes and descriptions written
// here are the counterpart of the texts in nfeDemo and cteDemo, so both sides change together.
void importacaoXmlPrimeira(platform::db::Connection& c)
{
    // The supplier codes must match the cProd texts of nfeDemo letter for letter, accents
    // included. The IPI mapping rows carry three digits where the XML has two: CST 99 of the
    // gloves is looked for here as 099 and leads to 000, and 53 of the boxes as 053 leads to 003.
    // Entity 30 comes before the supplier and the carrier that point to it. The old freight note
    // is 1 unit at 350, held as valor_servico with total_produtos at 0, and its item must directly
    // follow it because CURRVAL picks up the number the note has just drawn.
    const char* const linhas[] = {
        // The supplier's codes as it writes them, accents included.
        "INSERT INTO korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_material, codigo_fornecedor,"
        " descricao, codigo_unidade_medida, codigo_material_fornecedor) SELECT korva_mat.sq_material_fornecedor.NEXTVAL,"
        " m.codigo_material, 102, NVL(m.nome, m.descricao), m.codigo_unidade_medida, 'CX-PAPELÃO-40' FROM korva_mat.material m"
        " WHERE m.codigo_material = 1002",
        "INSERT INTO korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_material, codigo_fornecedor,"
        " descricao, codigo_unidade_medida, codigo_material_fornecedor) SELECT korva_mat.sq_material_fornecedor.NEXTVAL,"
        " m.codigo_material, 102, NVL(m.nome, m.descricao), m.codigo_unidade_medida, 'LUVA-NITRÍLICA' FROM korva_mat.material m"
        " WHERE m.codigo_material = 1008",
        // Packaging: IPI 99 of the supplier credited (000); COFINS 02 of the supplier credited (50).
        "INSERT INTO korva_mat.depara_situacao_tributaria_ipi (id_depara_st_ipi, sequencial_categoria_entrada,"
        " codigo_situacao_ipi_de, codigo_situacao_ipi_para)"
        " VALUES (korva_mat.sq_depara_st_ipi.NEXTVAL, 2, '099', '000')",
        "INSERT INTO korva_mat.depara_situacao_tributaria_ipi (id_depara_st_ipi, sequencial_categoria_entrada,"
        " codigo_situacao_ipi_de, codigo_situacao_ipi_para)"
        " VALUES (korva_mat.sq_depara_st_ipi.NEXTVAL, 2, '053', '003')",
        "INSERT INTO korva_mat.depara_situacao_tributaria_ipi (id_depara_st_ipi, sequencial_categoria_entrada,"
        " codigo_situacao_ipi_de, codigo_situacao_ipi_para)"
        " VALUES (korva_mat.sq_depara_st_ipi.NEXTVAL, 3, '053', '003')",
        "INSERT INTO korva_mat.depara_st_pis_cofins (id_depara_st_pis_cofins, sequencial_categoria_entrada,"
        " codigo_st_pis_cofins_de, codigo_st_pis_cofins_para)"
        " VALUES (korva_mat.sq_depara_st_pis_cofins.NEXTVAL, 2, '02', '50')",
        // The carrier's freight components, recorded as the freight service.
        "INSERT INTO korva_mat.parametro_import_xml_cte (id_parametro_import_xml_cte, sequencial_categoria_entrada,"
        " material_descricao_de, codigo_material, unidade_medida, cst_icms, aliquota_icms, cst_ipi, aliquota_ipi,"
        " cst_pis_cofins, aliquota_pis, aliquota_cofins) VALUES (korva_mat.sq_parametro_import_xml_cte.NEXTVAL, 3, 'FRETE VALOR',"
        " 1010, 'UN', '000', 12, '003', 0, '50', 1.65, 7.6)",
        "INSERT INTO korva_mat.parametro_import_xml_cte (id_parametro_import_xml_cte, sequencial_categoria_entrada,"
        " material_descricao_de, codigo_material, unidade_medida, cst_icms, aliquota_icms, cst_ipi, aliquota_ipi,"
        " cst_pis_cofins, aliquota_pis, aliquota_cofins) VALUES (korva_mat.sq_parametro_import_xml_cte.NEXTVAL, 3, 'TAXA PEDAGIO',"
        " 1010, 'UN', '000', 12, '003', 0, '50', 1.65, 7.6)",
        // A carrier of the company's state, active, with no instalment rule of its own.
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (30, 'TRANSPORTADORA CAMPO BELO LTDA', 'J', '48123456000175', 'MS', 'CAMPO GRANDE', 1)",
        "INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade, situacao) VALUES"
        " (130, 'TRANSPORTADORA CAMPO BELO LTDA', '48.123.456/0001-75', 'MS', 30, 'A')",
        "INSERT INTO korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade) VALUES"
        " (30, 'TRANSPORTADORA CAMPO BELO LTDA', 30)",
        // Its freight CT-e of last month, imported under category 3 and closed: the category an
        // unseen import of its next CT-e takes. One freight item of the whole value.
        "INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada, serie,"
        " especie, data_emissao, data_entrada, valor_total, total_produtos, descontos, frete, despesas_acessorias, valor_ipi,"
        " substituicao_icms, valor_servico, senha, origem, conferida, situacao, sequencial_categoria_entrada, codigo_indice,"
        " id_modelo_documento_efd, importada, tipo_frete, uf) VALUES (korva_mat.sq_nota_entrada.NEXTVAL, 1, 130, 8150, '1', 'CTe',"
        " TRUNC(SYSDATE) - 32, TRUNC(SYSDATE) - 30, 350, 0, 0, 0, 0, 0, 0, 350, korva_mat.sq_senha_nota.NEXTVAL, 'M', 'N', 'F', 3, 1,"
        " 2, 1, 'C', 'MS')",
        "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, quantidade, quantidade_und, quantidade_conversao, valor_unitario, valor_unitario_item,"
        " valor_mercadoria, valor_total, codigo_natureza_operacao, codigo_situacao_tributaria, situacao_tributaria_ipi,"
        " situacao_tributaria_pis, situacao_tributaria_cofins, codigo_unidade_medida) VALUES (korva_mat.sq_item_entrada.NEXTVAL,"
        " korva_mat.sq_nota_entrada.CURRVAL, 1010, 1, 1, 1, 1, 350, 350, 350, 350, 1352, '000', '003', '50', '50', 'UN')",
    };
    // Order matters for the last two statements: CURRVAL returns the latest number drawn in the
    // same database session, so the note and its item must go over this one connection with no
    // other entry note inserted between them. fromUtf8 keeps the accented codes intact; a Latin-1
    // conversion would turn Ã into two characters, and the code would no longer equal the one in
    // the XML.
    for (const char* l : linhas)
        c.execute(QString::fromUtf8(l));
}

// The CT-e 8050 of last month of TRANSPORTES RIO PARDO LTDA (supplier 104), the issuer of the
// CT-e of the manifestation tab (8101, 8102) and of the Multi-CTe demo, imported under category
// 3 and closed: the category an unseen import of its next CT-e takes. Written after every other
// demo row, so that the keys the other rows draw from the sequences stay as they were.
void conhecimentoAnteriorRioPardo(platform::db::Connection& c)
{
    // The note comes first and draws its number with NEXTVAL; the item then joins it through
    // CURRVAL. The value 1380 stands in valor_total and valor_servico of the note and again in the
    // unit and total values of the item, so all of them change together. Service 1010 and
    // operation 1352 come from importacaoXml.
    const char* const linhas[] = {
        "INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada, serie,"
        " especie, data_emissao, data_entrada, valor_total, total_produtos, descontos, frete, despesas_acessorias, valor_ipi,"
        " substituicao_icms, valor_servico, senha, origem, conferida, situacao, sequencial_categoria_entrada, codigo_indice,"
        " id_modelo_documento_efd, importada, tipo_frete, uf) VALUES (korva_mat.sq_nota_entrada.NEXTVAL, 1, 104, 8050, '1', 'CTe',"
        " TRUNC(SYSDATE) - 33, TRUNC(SYSDATE) - 31, 1380, 0, 0, 0, 0, 0, 0, 1380, korva_mat.sq_senha_nota.NEXTVAL, 'M', 'N', 'F', 3,"
        " 1, 2, 1, 'C', 'MS')",
        "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, quantidade, quantidade_und, quantidade_conversao, valor_unitario, valor_unitario_item,"
        " valor_mercadoria, valor_total, codigo_natureza_operacao, codigo_situacao_tributaria, situacao_tributaria_ipi,"
        " situacao_tributaria_pis, situacao_tributaria_cofins, codigo_unidade_medida) VALUES (korva_mat.sq_item_entrada.NEXTVAL,"
        " korva_mat.sq_nota_entrada.CURRVAL, 1010, 1, 1, 1, 1, 1380, 1380, 1380, 1380, 1352, '000', '003', '50', '50', 'UN')",
    };
    // Both statements run over the same connection, without which CURRVAL would not be defined or
    // would give another session's number.
    for (const char* l : linhas)
        c.execute(QString::fromUtf8(l));
}

// Generates the demo XML files and returns their full paths in the order written. Only the folder
// of caminhoBanco is used: the database itself is neither opened nor required to exist. The file
// names are fixed, so another run replaces the earlier files with freshly dated ones. A failure
// throws platform::db::Error at once, and files written before it stay on disk.
QStringList escreveDocumentosXmlDemo(const QString& caminhoBanco)
{
    // absoluteDir resolves a relative database path against the current directory, which makes the
    // folder, and every path returned, absolute. A database at data/korva.db, for instance, puts
    // the files in data/xml-demo.
    const QDir pasta(QFileInfo(caminhoBanco).absoluteDir().filePath(QStringLiteral("xml-demo")));
    // mkpath also creates missing parent folders, and an existing folder is simply reused.
    // Stopping here gives a message about the folder rather than a later one about the first file.
    if (!pasta.exists() && !QDir().mkpath(pasta.path()))
        throw platform::db::Error(QStringLiteral("Não foi possível criar a pasta %1").arg(pasta.path()));
    // One date, yesterday by this machine's clock, serves all the documents, so the CT-e and the
    // NF-e it carries agree. Run on 1 March 2026, it gives 28 February 2026: the NF-e key starts
    // with 502602 and its instalments fall due on 30 March and 29 April.
    const QDate emissao = QDate::currentDate().addDays(-1);
    // Kept in a variable because it is used twice: as the text of the first file and as the source
    // of the key that the CT-e quotes.
    const QString nfe = nfeDemo(emissao);
    // Pairs of file name and XML text. The NF-e has to be built before the CT-e, which takes its
    // key from it. The vector is not const because more documents are appended below.
    std::vector<std::pair<QString, QString>> arquivos = {
        {QStringLiteral("nfe-2.00-7401-embalagens-pantanal.xml"), nfe},
        {QStringLiteral("cte-1.04-8201-transportadora-campo-belo.xml"), cteDemo(emissao, chaveDaNFeDemo(nfe))},
    };
    // The further documents get the same issue date and are written after these two. The loop
    // variable is a non-const reference so that std::move can hand over the strings instead of
    // copying them.
    for (auto& documento : documentosXmlSegunda(emissao))
        arquivos.push_back(std::move(documento));
    // Grows only as files are completed, so it never names a file that was not written.
    QStringList escritos;
    // File names need to be distinct across both sources of documents, since a repeated name would
    // overwrite the earlier file and appear twice in the result.
    for (const auto& [nome, texto] : arquivos) {
        // Declared inside the loop so that its destructor closes each file before the next one is
        // opened.
        QFile f(pasta.filePath(nome));
        // The text is encoded before writing because the XML header declares UTF-8 and because the
        // check below counts bytes, not characters: PAPELÃO has 7 characters but takes 8 bytes.
        const QByteArray bytes = texto.toUtf8();
        // Truncate drops the old content, so a shorter document leaves no tail of a longer one
        // behind. The write is tried only if the file opened, and its result is compared with the
        // full size, which catches both -1 for an error and a partial write.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            throw platform::db::Error(QStringLiteral("Não foi possível gravar o documento de demonstração %1").arg(f.fileName()));
        // fileName returns the path the QFile was built with, here the absolute one, so a caller
        // can use the entry without knowing the folder.
        escritos << f.fileName();
    }
    // Reached only when every document was written; an empty or partial list is not used to report
    // a failure.
    return escritos;
}

} // namespace bizdb::demo
