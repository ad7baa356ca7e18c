// Demo rows of the recipient manifestation and the Multi-CTe integration. Company 1 talks to
// a manager server on this machine (127.0.0.1:8090, group VALEVERDE); its password is the
// installation setting EDOC_SENHA, never a value in these rows. The documents addressed to
// it cover every road of the "Importação XML" tab: ready to generate, waiting for the
// manifestation, an NF-e 3.10, CT-e 3.00 and 4.00, a cancelled one, a file that is not XML,
// one addressed to company 2, one from an issuer that is no supplier and one the company
// disowned.
#include "bizdb/demo/Demo.h"

#include "platform/text/AccessKey.h"

#include <QDate>
#include <QString>

namespace bizdb::demo {

namespace {

// An access key: state, year and month, issuer, model, series, number, emission type, code
// and the modulo-11 check digit.
QString chave(int uf, const QDate& emissao, const QString& cnpj, int modelo, int serie, int numero, int codigo)
{
    // The pieces give 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8 = 43 characters. Serie, number and code are
    // padded with zeros but never cut, and state, issuer and model go in as they come, so a state
    // or model that is not two digits, an issuer that is not 14, or a code above 99999999 shifts
    // everything after it. Number 7302 becomes 000007302.
    QString c = QString::number(uf) + emissao.toString(QStringLiteral("yyMM")) + cnpj + QString::number(modelo)
                + QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0')) + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0'))
                + u'1' + QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0'));
    // The check digit is computed over the 43 characters already joined, so it comes last and
    // makes the key 44 long.
    return c + QString::number(platform::text::modulo11CheckDigit(c, 9));
}

// One demo document. The rows below fill it by position, so a new field belongs at the end with a
// default value, as the last two have; otherwise the existing rows would shift.
struct Documento {
    int id;
    const char* especie;      // NFE, CTE
    const char* versao;       // layout version
    // Must have 14 digits without punctuation, because it goes into the access key as it stands.
    const char* emitente;     // issuer's CNPJ
    // Read as Latin-1 and put into the XML without escaping, so keep it to plain ASCII without &
    // or <.
    const char* nome;
    const char* destinatario; // recipient's CNPJ
    int numero;
    double valor;
    // Counted back twice: from this machine's date for the key and the XML, and from the
    // database's SYSDATE for the data_emissao column. The two agree while both clocks are on the
    // same day.
    int dias;                 // days before today
    const char* situacao;     // at SEFAZ
    // Any value other than "" also marks the document as confirmed and adds a row to the
    // manifestation history; "3" brings a justification with it.
    const char* evento;       // last manifestation event, "" none
    const char* baixado;      // xml_download / xml_exportado
    // In the Multi-CTe rows any text here means that no XML is stored; the text itself is not used
    // there.
    const char* texto;        // "" the processed document; otherwise the stored text itself
    const char* unidade = "UN";   // NF-e: the item's commercial unit and quantity
    // Divides the value to give the unit price, so it must not be zero.
    int quantidade = 1;
};

// Builds an authorised NF-e with a single item worth the whole document, so item, tax base and
// totals all show the same value. The key k must come from chave() with the same document and
// date, since number, issuer and date are written again in their own tags.
QString nfe(const Documento& d, const QString& k, const QDate& emissao)
{
    // QString::number writes a decimal point whatever the locale, as the XML needs: 48250.00,
    // never 48250,00.
    const QString valor = QString::number(d.valor, 'f', 2);
    const QString unidade = QString::fromLatin1(d.unidade);
    const QString quantidade = QString::number(d.quantidade) + QStringLiteral(".0000");
    // Row 101 gives 48250.00 / 25 = 1930.00. The price is rounded to two decimals, so choose
    // values that divide evenly if quantity times price has to match the product value.
    const QString unitario = QString::number(d.valor / d.quantidade, 'f', 2);
    // All values go in through one arg() call, so a % inside a value is not taken for a place
    // marker. Markers have up to two digits: %10 to %12 are unit, quantity and unit price, and a
    // digit typed right after %1 would change which value is meant. k.mid(35, 8) takes back the
    // eight-digit code, which follows the 35 characters up to the emission type.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"%1\">"
               "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"%1\" Id=\"NFe%2\"><ide><cUF>50</cUF>"
               "<cNF>%3</cNF><natOp>VENDA DE MERCADORIA</natOp><mod>55</mod><serie>1</serie><nNF>%4</nNF>"
               "<dhEmi>%5T09:00:00-04:00</dhEmi><tpNF>1</tpNF><tpEmis>1</tpEmis><tpAmb>2</tpAmb><finNFe>1</finNFe></ide>"
               "<emit><CNPJ>%6</CNPJ><xNome>%7</xNome><enderEmit><UF>MS</UF></enderEmit><IE>283000111</IE><CRT>3</CRT></emit>"
               "<dest><CNPJ>%8</CNPJ><xNome>FRIGORIFICO VALE VERDE LTDA</xNome><enderDest><UF>MS</UF></enderDest></dest>"
               "<det nItem=\"1\"><prod><cProd>SUP-%4</cProd><cEAN>SEM GTIN</cEAN><xProd>MERCADORIA DO FORNECEDOR</xProd>"
               "<NCM>01022990</NCM><CFOP>5101</CFOP><uCom>%10</uCom><qCom>%11</qCom><vUnCom>%12</vUnCom><vProd>%9</vProd>"
               "<uTrib>%10</uTrib><qTrib>%11</qTrib><vUnTrib>%12</vUnTrib><indTot>1</indTot></prod><imposto><ICMS><ICMS00>"
               "<orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>%9</vBC><pICMS>12.00</pICMS><vICMS>0.00</vICMS></ICMS00></ICMS>"
               "</imposto></det><total><ICMSTot><vProd>%9</vProd><vNF>%9</vNF></ICMSTot></total><transp><modFrete>9</modFrete>"
               "</transp></infNFe></NFe><protNFe versao=\"%1\"><infProt><chNFe>%2</chNFe><cStat>100</cStat>"
               "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>")
        .arg(QString::fromLatin1(d.versao), k, k.mid(35, 8), QString::number(d.numero), emissao.toString(Qt::ISODate),
             QString::fromLatin1(d.emitente), QString::fromLatin1(d.nome), QString::fromLatin1(d.destinatario), valor, unidade,
             quantidade, unitario);
}

// The CT-e counterpart of nfe(), with the same rule for k and date. The recipient's CNPJ is
// written as both sender and recipient, and the value serves as service total, amount receivable
// and tax base.
QString cte(const Documento& d, const QString& k, const QDate& emissao)
{
    const QString valor = QString::number(d.valor, 'f', 2);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"%1\">"
               "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte versao=\"%1\" Id=\"CTe%2\"><ide><cUF>50</cUF>"
               "<cCT>%3</cCT><CFOP>5352</CFOP><natOp>PRESTACAO DE SERVICO DE TRANSPORTE</natOp><mod>57</mod><serie>1</serie>"
               "<nCT>%4</nCT><dhEmi>%5T07:30:00-04:00</dhEmi><tpEmis>1</tpEmis><tpAmb>2</tpAmb><tpCTe>0</tpCTe><modal>01</modal>"
               "<tpServ>0</tpServ><UFIni>MS</UFIni><UFFim>MS</UFFim><toma3><toma>0</toma></toma3></ide>"
               "<emit><CNPJ>%6</CNPJ><xNome>%7</xNome><enderEmit><UF>MS</UF></enderEmit></emit>"
               "<rem><CNPJ>%8</CNPJ><xNome>FRIGORIFICO VALE VERDE LTDA</xNome></rem>"
               "<dest><CNPJ>%8</CNPJ><xNome>FRIGORIFICO VALE VERDE LTDA</xNome></dest>"
               "<vPrest><vTPrest>%9</vTPrest><vRec>%9</vRec></vPrest><imp><ICMS><ICMS00><CST>00</CST><vBC>%9</vBC>"
               "<pICMS>12.00</pICMS><vICMS>0.00</vICMS></ICMS00></ICMS></imp></infCte></CTe><protCTe versao=\"%1\">"
               "<infProt><chCTe>%2</chCTe><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe>"
               "</cteProc>")
        .arg(QString::fromLatin1(d.versao), k, k.mid(35, 8), QString::number(d.numero), emissao.toString(Qt::ISODate),
             QString::fromLatin1(d.emitente), QString::fromLatin1(d.nome), QString::fromLatin1(d.destinatario), valor);
}

} // namespace

// Writes the settings first, then the documents addressed to the company, then the Multi-CTe rows.
// The UPDATE statements change only rows that already exist, so states, sales parameters and the
// earlier documents must be in place before this runs.
void manifestacao(platform::db::Connection& c)
{
    const char* const linhas[] = {
        "INSERT INTO korva_nfe.parametros (codigo_empresa, xml_usuario, xml_host, xml_porta, xml_grupo, xml_senha,"
        " edoc_serie_scan, edoc_motivos_contingencia, edoc_delimitador, identificacao_ambiente_nfe)"
        " VALUES (1, 'valeverde', '127.0.0.1', '8090', 'VALEVERDE', 'EDOC_SENHA', '900', 'Falha de comunicação;Sem internet',"
        " '|', 2)",
        "UPDATE korva_mat.estado SET fuso_horario = '-04:00' WHERE uf IN ('MS', 'MT')",
        "UPDATE korva_mat.estado SET fuso_horario = '-03:00' WHERE uf IN ('SP', 'GO')",
        // The documents listed before: authorised NF-e without a stored XML.
        "UPDATE korva_fis.mde_consultaretorno SET situacao_nfe = 'AUTORIZADA', tipo_consulta = 'NFE'",
        // Multi-CTe: the categories, account and cost object of company 1.
        "UPDATE korva_ven.parametros SET multicte_categoria = 3, multicte_comp_categoria = 3,"
        " multicte_conta_contabil = '4203', multicte_objeto_custo = 0 WHERE codigo_empresa = 1",
    };
    // These run before the documents are inserted: the UPDATE of mde_consultaretorno has no WHERE,
    // and later it would turn the cancelled NF-e into an authorised one and the CT-e into NF-e.
    for (const char* l : linhas)
        c.execute(QString::fromUtf8(l));

    const char* const empresa1 = "12345678000195";
    // Row 102 waits for its manifestation, 106 is cancelled, 107 holds text that is not XML, 108
    // names another recipient, 109 has the issuer that is no supplier and 110 is disowned. Only
    // row 101 sets unit and quantity; the others take UN and 1.
    const Documento documentos[] = {
        // 25 head of cattle ("CB", 540 kg each in the material's conversions).
        {101, "NFE", "4.00", "11222333000181", "AGROPECUARIA BOA ESPERANCA LTDA", empresa1, 7301, 48250.00, 3, "AUTORIZADA", "2", "S", "",
         "CB", 25},
        {102, "NFE", "4.00", "33444555000172", "EMBALAGENS PANTANAL LTDA", empresa1, 7302, 3180.40, 2, "AUTORIZADA", "", "N", ""},
        {103, "NFE", "3.10", "60701190000104", "SAL MINERAL CERRADO S/A", empresa1, 7303, 912.75, 4, "AUTORIZADA", "1", "S", ""},
        {104, "CTE", "3.00", "45723174000110", "TRANSPORTES RIO PARDO LTDA", empresa1, 8101, 1450.00, 1, "AUTORIZADA", "", "S", ""},
        {105, "CTE", "4.00", "45723174000110", "TRANSPORTES RIO PARDO LTDA", empresa1, 8102, 1625.30, 1, "AUTORIZADA", "", "S", ""},
        {106, "NFE", "4.00", "11222333000181", "AGROPECUARIA BOA ESPERANCA LTDA", empresa1, 7306, 15000.00, 5, "CANCELADA", "2", "S", ""},
        {107, "NFE", "4.00", "33444555000172", "EMBALAGENS PANTANAL LTDA", empresa1, 7307, 640.00, 2, "AUTORIZADA", "2", "S",
         "PK\x03\x04 arquivo compactado sem XML"},
        {108, "NFE", "4.00", "60701190000104", "SAL MINERAL CERRADO S/A", "98765432000198", 7308, 2210.00, 3, "AUTORIZADA", "2", "S", ""},
        {109, "NFE", "4.00", "07526557000100", "FRIOS E CONGELADOS PAULISTA LTDA", empresa1, 7309, 5120.90, 2, "AUTORIZADA", "1", "S", ""},
        {110, "NFE", "4.00", "33444555000172", "EMBALAGENS PANTANAL LTDA", empresa1, 7310, 777.00, 6, "AUTORIZADA", "3", "S", ""},
    };
    // Each document gets a list row and a stored text, plus a history row if it has an event. The
    // access key k ties the three together.
    for (const Documento& d : documentos) {
        const QDate emissao = QDate::currentDate().addDays(-d.dias);
        // QByteArray compares the characters; == on two char pointers would compare addresses.
        const bool ehCte = QByteArray(d.especie) == "CTE";
        // The code is 31000000 plus the id, so 101 gives 31000101: always eight digits, different
        // for each row and apart from the Multi-CTe codes, which start at 32000000.
        const QString k = chave(50, emissao, QString::fromLatin1(d.emitente), ehCte ? 57 : 55, 1, d.numero, 31000000 + d.id);
        // A text given in the row wins over the document type, so row 107 stores its own text and
        // neither builder runs.
        const QString xml = *d.texto ? QString::fromLatin1(d.texto) : ehCte ? cte(d, k, emissao) : nfe(d, k, emissao);
        const bool baixado = QByteArray(d.baixado) == "S";
        const bool ciencia = *d.evento != 0;
        // Every row belongs to company 1, even 108 with its other recipient. Value :11 fills both
        // the download and the export flag, so twelve values serve thirteen columns.
        c.execute(QStringLiteral("INSERT INTO korva_fis.mde_consultaretorno (id_mde_consultaretorno, codigo_empresa, chave, nnf,"
                                 " serie, cnpj_emitente, nome_emitente, data_emissao, valor_total, situacao, situacao_nfe,"
                                 " tipo_consulta, handle, xml_download, xml_exportado, arquivo_xml_invalido,"
                                 " cienciaoperacao_confirmada) VALUES (:1, 1, :2, :3, '1', :4, :5, TRUNC(SYSDATE) - :6, :7, 'A',"
                                 " :8, :9, :10, :11, :11, 'N', :12)"),
                  {d.id, k, d.numero, QString::fromLatin1(d.emitente), QString::fromLatin1(d.nome), d.dias, d.valor,
                   QString::fromLatin1(d.situacao), QString::fromLatin1(d.especie), 900000 + d.id,
                   baixado ? QStringLiteral("S") : QStringLiteral("N"), ciencia ? QStringLiteral("S") : QStringLiteral("N")});
        // The text is stored whatever the download flag says, so row 102 has its XML here while
        // its flags are N.
        c.execute(QStringLiteral("INSERT INTO korva_fis.mde_xmlnfe (id_mde_xmlnfe, codigo_empresa, chave, arquivo_zip_nome,"
                                 " arquivo_xml, data_recebimento) VALUES (korva_fis.sq_mde_xmlnfe.NEXTVAL, 1, :1, :2, :3, SYSDATE)"),
                  {k, k + QStringLiteral(".zip"), xml});
        // The event is dated one day back. Only type "3" carries a justification; the others store
        // a null.
        if (ciencia)
            c.execute(QStringLiteral("INSERT INTO korva_nfe.historico_manifesto (id_historico_manifesto, chave_acesso, tipo_evento,"
                                     " data_evento, usuario, codigo_empresa, justificativa, webservice_retorno) VALUES"
                                     " (korva_nfe.sq_historico_manifesto.NEXTVAL, :1, :2, SYSDATE - 1, 'KORVA', 1, :3, :4)"),
                      {k, QString::fromLatin1(d.evento),
                       QByteArray(d.evento) == "3" ? QVariant(QStringLiteral("Mercadoria não foi encomendada pela empresa"))
                                                   : QVariant(),
                       QStringLiteral("AUTORIZADA|135|Evento registrado e vinculado a NF-e")});
    }

    // Multi-CTe: two CT-e of shipped orders with their XML (3.00 and 4.00), one whose XML has
    // not arrived and a complementary CT-e listed among the documents addressed to the company.
    const Documento multi[] = {
        {201, "CTE", "3.00", "45723174000110", "TRANSPORTES RIO PARDO LTDA", empresa1, 8201, 980.00, 1, "A", "", "", ""},
        {202, "CTE", "4.00", "45723174000110", "TRANSPORTES RIO PARDO LTDA", empresa1, 8202, 1120.00, 0, "A", "", "", ""},
        {203, "CTE", "4.00", "45723174000110", "TRANSPORTES RIO PARDO LTDA", empresa1, 8203, 860.00, 0, "A", "", "", "-"},
    };
    for (const Documento& d : multi) {
        const QDate emissao = QDate::currentDate().addDays(-d.dias);
        const QString k = chave(50, emissao, QString::fromLatin1(d.emitente), 57, 1, d.numero, 32000000 + d.id);
        // Here the test runs the other way from the loop above: "" builds the XML, and the "-" of
        // row 203 leaves cte_xml null, as for a CT-e whose XML has not arrived.
        const QVariant xml = *d.texto ? QVariant() : QVariant(cte(d, k, emissao));
        // Shipment, order and protocol numbers derive from the id: 201 gives 5201, 6201 and
        // 770201.
        c.execute(QStringLiteral("INSERT INTO korva_ven.item_multicte (id_item_multicte, codigo_empresa, cte_chave_acesso,"
                                 " codigo_fornecedor, numero_documento, data_emissao, sequencial_romaneio, sequencial_pedido,"
                                 " integrado, protocolo_integracao, cte_serie, cte_situacao, cte_xml, cte_finalizado)"
                                 " VALUES (:1, 1, :2, 104, :3, TRUNC(SYSDATE) - :4, :5, :6, 1, :7, '1', 'A', :8, 0)"),
                  {d.id, k, d.numero, d.dias, 5000 + d.id, 6000 + d.id, 770000 + d.id, xml});
    }
    // One day back, to match the TRUNC(SYSDATE) - 1 written in both statements below.
    const QDate emissao = QDate::currentDate().addDays(-1);
    const Documento comp{211, "CTE", "3.00", "45723174000110", "TRANSPORTES RIO PARDO LTDA", empresa1, 8211, 95.00, 1, "A", "", "", ""};
    // Issuer and code are typed out here, so they must stay equal to the issuer in comp, which
    // cte() writes into the XML, and to 32000000 plus its id.
    const QString k = chave(50, emissao, QStringLiteral("45723174000110"), 57, 1, comp.numero, 32000211);
    c.execute(QStringLiteral("INSERT INTO korva_ven.multicte_complementar (id_multicte_complementar, codigo_empresa,"
                             " cte_chave_acesso, codigo_fornecedor, numero_documento, data_emissao, integrado, protocolo_integracao,"
                             " cte_serie, cte_situacao, cte_xml, cte_finalizado)"
                             " VALUES (211, 1, :1, 104, :2, TRUNC(SYSDATE) - 1, 1, 770211, '1', 'A', :3, 0)"),
              {k, comp.numero, cte(comp, k, emissao)});
    // Lists the same key among the addressed documents, so both tables point to one CT-e. Its
    // value 95 and issuer repeat those of comp and change together with them. The XML itself is
    // stored only in the complementary row above.
    c.execute(QStringLiteral("INSERT INTO korva_fis.mde_consultaretorno (id_mde_consultaretorno, codigo_empresa, chave, nnf, serie,"
                             " cnpj_emitente, nome_emitente, data_emissao, valor_total, situacao, situacao_nfe, tipo_consulta,"
                             " xml_download, xml_exportado, cienciaoperacao_confirmada) VALUES (211, 1, :1, :2, '1',"
                             " '45723174000110', 'TRANSPORTES RIO PARDO LTDA', TRUNC(SYSDATE) - 1, 95, 'A', 'AUTORIZADA', 'CTE',"
                             " 'S', 'S', 'N')"),
              {k, comp.numero});
}

} // namespace bizdb::demo
