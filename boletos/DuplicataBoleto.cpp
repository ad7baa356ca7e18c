// The duplicata report of the boleto window: per receivable title of the invoices listed under
// key 8, two identical copies ("1ª Via", "2ª Via") of the commercial duplicata.
#include "boletos/U_EdocImpressaoBoleto.h"
#include "boletos/U_EdocImpressaoBoleto_p.h"

#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

using namespace platform::report;

namespace {

// The first branch finds titles linked directly to the invoice and shows each title's own value.
// The second finds titles linked only through the invoice's order, and there both the duplicata
// value and its wording in full come from the invoice total. The IS NULL test keeps a link from
// coming through both branches. The invoices must already be listed under key 8 in clausula_in,
// and those of companies outside empresas_permitidas drop out. The columns of both branches must
// stay in the same order, as UNION ALL matches them by position.
const char* const kSqlDuplicata =
    "SELECT * FROM ("
    " SELECT emp.razao_social empresa, emp.endereco || ', ' || emp.numero endereco_empresa, emp.bairro bairro_empresa,"
    "        emp.cidade || '-' || emp.uf || '             Fone ' || emp.fone cidade_fone_empresa,"
    "        'Insc. CNPJ: ' || emp.cgc || '             Insc. Est.: ' || emp.inscricao_estadual cnpj_insc_empresa,"
    "        ns.nota_saida numero_fatura, ns.valor_total valor_fatura, t.numero_titulo numero_duplicata,"
    "        t.valor valor_duplicata, t.data_emissao, t.data_vencimento, t.desconto, t.data_desconto,"
    "        cl.razao_social sacado, cl.endereco, cl.cidade, cl.uf, cl.cep, korva.formata_cnpj(cl.cgc) cnpj,"
    "        cl.inscricao_estadual, '**' || korva.extenso(t.valor) || '**' valor_extenso, ns.sequencial_nota_saida,"
    "        emp.logotipo, 'Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL, na importância acima que pagarei à '"
    "        || emp.razao_social || '., ou à sua ordem na praça e vencimento acima indicados.' mensagem, t.sequencial_titulo_receber"
    "   FROM korva_mat.nota_saida ns"
    "   JOIN korva_fin.relacionamento_titulo_receber r ON r.sequencial_nota_saida = ns.sequencial_nota_saida"
    "   JOIN korva_fin.titulo_receber t ON t.sequencial_titulo_receber = r.sequencial_titulo_receber"
    "   JOIN korva_fin.cliente cl ON cl.codigo_cliente = t.codigo_cliente"
    "   JOIN korva_fis.empresa emp ON emp.codigo_empresa = ns.codigo_empresa"
    "  WHERE ns.sequencial_nota_saida IN (SELECT numero FROM korva.clausula_in WHERE chave = 8)"
    "    AND ns.codigo_empresa IN (SELECT codigo_empresa FROM korva.empresas_permitidas)"
    " UNION ALL"
    " SELECT emp.razao_social, emp.endereco || ', ' || emp.numero, emp.bairro,"
    "        emp.cidade || '-' || emp.uf || '             Fone ' || emp.fone,"
    "        'Insc. CNPJ: ' || emp.cgc || '             Insc. Est.: ' || emp.inscricao_estadual,"
    "        ns.nota_saida, ns.valor_total, t.numero_titulo, ns.valor_total, t.data_emissao, t.data_vencimento, t.desconto,"
    "        t.data_desconto, cl.razao_social, cl.endereco, cl.cidade, cl.uf, cl.cep, korva.formata_cnpj(cl.cgc),"
    "        cl.inscricao_estadual, '**' || korva.extenso(ns.valor_total) || '**', ns.sequencial_nota_saida, emp.logotipo,"
    "        'Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL, na importância acima que pagarei à '"
    "        || emp.razao_social || '., ou à sua ordem na praça e vencimento acima indicados.', t.sequencial_titulo_receber"
    "   FROM korva_mat.nota_saida ns"
    "   JOIN korva_fin.relacionamento_titulo_receber r ON r.sequencial_pedido = ns.sequencial_pedido"
    "        AND r.sequencial_nota_saida IS NULL"
    "   JOIN korva_fin.titulo_receber t ON t.sequencial_titulo_receber = r.sequencial_titulo_receber"
    "   JOIN korva_fin.cliente cl ON cl.codigo_cliente = t.codigo_cliente"
    "   JOIN korva_fis.empresa emp ON emp.codigo_empresa = ns.codigo_empresa"
    "  WHERE ns.sequencial_nota_saida IN (SELECT numero FROM korva.clausula_in WHERE chave = 8)"
    "    AND ns.codigo_empresa IN (SELECT codigo_empresa FROM korva.empresas_permitidas)"
    ") ORDER BY sacado, numero_fatura, data_vencimento";

// One copy of the duplicata, `y` mm from the top of the band.
void copia(Band& b, const QString& via, double y, const QString& sufixo)
{
    // Adds a fixed caption. Positions are relative to the copy, so y shifts the whole form, and
    // the suffix keeps the element names of the two copies apart ("Via1", "Via2"). The height
    // follows the font, 0.45 mm per point: 7 points give 3.15 mm.
    auto rotulo = [&](const char* nome, const QString& texto, double x, double yy, double w, double tamanho = 7, bool negrito = false) {
        Element& e = b.add(Element::label(QString::fromLatin1(nome) + sufixo, texto, {x, y + yy, w, tamanho * 0.45}));
        e.font.pointSize = tamanho;
        e.font.bold = negrito;
        return &e;
    };
    // The same for a value read from a column of the report's pipeline, with an optional display
    // format; the default 8 points give a height of 3.6 mm.
    auto campo = [&](const char* nome, const char* coluna, double x, double yy, double w, const QString& formato = {}, double tamanho = 8) {
        Element& e = b.add(Element::dataText(QString::fromLatin1(nome) + sufixo, QString::fromLatin1(coluna), {x, y + yy, w, tamanho * 0.45},
                                             formato));
        e.font.pointSize = tamanho;
        return &e;
    };
    // The frame sets the space of one copy, 197 by 128 mm. The width fits A4 less two margins of
    // 6.35 mm (197.3), and offsets below must stay under 128 or they leave the frame.
    Element& moldura = b.add(Element::rect(QStringLiteral("Moldura") + sufixo, {0, y, 197, 128}));
    moldura.frame = true;
    // The picture is created without a source and then bound to the logo column, so each row shows
    // the logo of its own company.
    b.add(Element::picture(QStringLiteral("Logo") + sufixo, {2, y + 2, 30, 14}, ImageFit::KeepAspect)).field = QStringLiteral("LOGOTIPO");
    campo("Empresa", "EMPRESA", 36, 2, 110, {}, 10)->font.bold = true;
    campo("EnderecoEmpresa", "ENDERECO_EMPRESA", 36, 7, 110);
    campo("BairroEmpresa", "BAIRRO_EMPRESA", 36, 11, 110);
    campo("CidadeFone", "CIDADE_FONE_EMPRESA", 36, 15, 110);
    campo("CnpjInsc", "CNPJ_INSC_EMPRESA", 36, 19, 130);
    rotulo("Via", via, 170, 2, 25, 9, true);
    rotulo("DataEmissaoTit", QStringLiteral("DATA DE EMISSÃO:"), 150, 8, 30);
    campo("DataEmissao", "DATA_EMISSAO", 150, 12, 40, QStringLiteral("dd/mm/yyyy"));
    rotulo("UsoInstituicao", QStringLiteral("Para uso da Instituição Financeira"), 150, 20, 45, 6);
    // Invoice, duplicata and due date share the caption line at 32 and the value line at 35. Their
    // boxes run side by side, from 2 to 62, 66 to 128 and 130 to 160 mm.
    rotulo("Fatura", QStringLiteral("F A T U R A"), 2, 27, 60, 8, true);
    rotulo("FaturaValorTit", QStringLiteral("Valor R$"), 2, 32, 30, 6);
    campo("ValorFatura", "VALOR_FATURA", 2, 35, 30, QStringLiteral("#,##0.00"));
    rotulo("FaturaNumeroTit", QStringLiteral("Número"), 34, 32, 28, 6);
    campo("NumeroFatura", "NUMERO_FATURA", 34, 35, 28);
    rotulo("Duplicata", QStringLiteral("D U P L I C A T A"), 66, 27, 60, 8, true);
    rotulo("DuplicataValorTit", QStringLiteral("Valor R$"), 66, 32, 30, 6);
    campo("ValorDuplicata", "VALOR_DUPLICATA", 66, 35, 30, QStringLiteral("#,##0.00"));
    rotulo("DuplicataNumeroTit", QStringLiteral("N° Ordem"), 98, 32, 30, 6);
    campo("NumeroDuplicata", "NUMERO_DUPLICATA", 98, 35, 30);
    rotulo("VencimentoTit", QStringLiteral("VENCIMENTO"), 130, 32, 30, 6);
    campo("Vencimento", "DATA_VENCIMENTO", 130, 35, 30, QStringLiteral("dd/mm/yyyy"));
    rotulo("DescontoTit", QStringLiteral("Desconto de "), 2, 41, 20, 7);
    campo("Desconto", "DESCONTO", 20, 41, 25, QStringLiteral("#,##0.00"));
    rotulo("AteTit", QStringLiteral("até"), 47, 41, 8, 7);
    campo("DataDesconto", "DATA_DESCONTO", 55, 41, 25, QStringLiteral("dd/mm/yyyy"));
    // CIDADE appears twice on purpose of the form: once as the payer's town and once as the place
    // of payment. The captions hold accents and are read as UTF-8; the column names are plain
    // ASCII.
    const char* const pagador[][2] = {{"Nome Sacado:", "SACADO"}, {"Endereço:", "ENDERECO"}, {"Município:", "CIDADE"},
                                      {"Estado:", "UF"},          {"Cep:", "CEP"},            {"Praça Pagto.:", "CIDADE"},
                                      {"Insc. CNPJ N°:", "CNPJ"}, {"Inscr. Est. N°:", "INSCRICAO_ESTADUAL"}};
    // Rows are 4.5 mm apart: the last, i = 7, starts at 79.5 and ends at 83, just above the amount
    // in words at 86. The bound must match the table, and a ninth row would run from 84 to 87.5,
    // into that text.
    for (int i = 0; i < 8; ++i) {
        const QString n = QStringLiteral("Pagador%1").arg(i);
        // "Tit" separates the caption's name from its value's: row 0 of the first copy has
        // "Pagador0Tit1" and "Pagador01".
        Element& t = b.add(Element::label(n + QStringLiteral("Tit") + sufixo, QString::fromUtf8(pagador[i][0]), {2, y + 48 + i * 4.5, 25, 3.5}));
        t.font.pointSize = 7;
        b.add(Element::dataText(n + sufixo, QString::fromLatin1(pagador[i][1]), {28, y + 48 + i * 4.5, 120, 3.5})).font.pointSize = 8;
    }
    rotulo("ValorPor", QStringLiteral("VALOR POR"), 2, 86, 20, 7, true);
    rotulo("Extenso", QStringLiteral("EXTENSO"), 2, 89.5, 20, 7, true);
    // The amount in words and the declaration are memos 8 mm high, since their length varies with
    // the value and the company name. They end at 94 and 105, clear of the signatures at 110.
    Element& extenso = b.add(Element::memo(QStringLiteral("ValorExtenso") + sufixo, QStringLiteral("VALOR_EXTENSO"), {24, y + 86, 170, 8}));
    extenso.font.pointSize = 8;
    Element& mensagem = b.add(Element::memo(QStringLiteral("Mensagem") + sufixo, QStringLiteral("MENSAGEM"), {2, y + 97, 192, 8}));
    mensagem.font.pointSize = 7;
    // The underscores are lines to be filled in by hand, each with its small caption 4 mm lower.
    rotulo("DataAceite", QStringLiteral("Em ______/_______/_______"), 2, 110, 50, 8);
    rotulo("DataAceiteTit", QStringLiteral("Data do Aceite"), 10, 114, 40, 6);
    rotulo("AssinaturaSacado", QStringLiteral("______________________________"), 70, 110, 60, 8);
    rotulo("AssinaturaSacadoTit", QStringLiteral("Assinatura do Sacado"), 80, 114, 40, 6);
    rotulo("AssinaturaEmitente", QStringLiteral("______________________________"), 135, 110, 60, 8);
    rotulo("AssinaturaEmitenteTit", QStringLiteral("Assinatura do emitente"), 145, 114, 40, 6);
}

} // namespace

// Sets up query, page and layout for VisualizaDuplicatas. It appends to the SQL and to the band
// without clearing them, so it must run once per window.
void TF_eDocImpressaoBoleto::montaDuplicata()
{
    // The SQL holds accented text that is printed, hence fromUtf8.
    d->Q_Duplicata.sql().add(QString::fromUtf8(kSqlDuplicata));
    Report& r = d->ppRpDuplicata;
    r.name = QStringLiteral("Duplicata");
    r.page = PageSetup::a4();
    r.page.setMargins(6.35);
    // The name registered here and the one in data.pipeline must be equal, as it is the link
    // between the detail band and the query's rows.
    r.setPipeline(QStringLiteral("ppBDEPpDuplicata"), &d->ppBDEPpDuplicata);
    r.data.pipeline = QStringLiteral("ppBDEPpDuplicata");
    // From here on d is the detail band and hides the member d, so the private data has to be used
    // before this line.
    Band& d = r.data.detail;
    d.name = QStringLiteral("Duplicata");
    // The second copy ends at 138 + 128 = 266, inside the 270. Two bands do not fit the 284.3 mm
    // left between the A4 margins, so each title takes a page with both its copies.
    d.height = 270;
    copia(d, QStringLiteral("1ª Via"), 0, QStringLiteral("1"));
    // The cut line lies in the gap between the frames, which end at 128 and resume at 138.
    Element& corte = d.add(Element::line(QStringLiteral("Corte"), {0, 134, 197, 0}));
    corte.dashed = true;
    copia(d, QStringLiteral("2ª Via"), 138, QStringLiteral("2"));
}

// Expects the invoices under key 8 to be in place. Returns false, without opening a window, when
// they have no titles, so the caller can tell the user.
bool TF_eDocImpressaoBoleto::VisualizaDuplicatas()
{
    // Closing first makes open run the query again for the invoices listed now, not those of an
    // earlier preview.
    d->Q_Duplicata.close();
    d->Q_Duplicata.open();
    if (d->Q_Duplicata.isEmpty())
        return false;
    TF_Preview preview(this);
    preview.Execute(d->ppRpDuplicata);
    return true;
}
