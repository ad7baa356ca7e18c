// The save of the third mapping window: the checks, then in one transaction the invoice
// header, the supplier-product links, the learned mappings, the items with their tax
// treatment, the cost distribution, the delivered purchase orders, the payable titles with
// their cost, the referenced documents and the stored XML; the commit; then the hand-over
// to the invoice editor, which closes the invoice without dialogs.
#include "xml_import/NucleoDePara.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/MateriaisDaPassagem.h"

#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/NotaEntradaPesquisa.h"
#include "incoming_invoice/EditorNotaEntrada.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "shell/C_DetailGrid2.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/text/Format.h"
#include "platform/text/Rounding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <map>
#include <set>
#include <cmath>

using namespace platform;
using xml_import::cents;
using xml_import::num;
using xml_import::txt;

namespace {

// One flag for the whole process: a function-local static that starts false and is handed out by
// reference, so readers and writers share the same storage. Grava sets it back to false just
// before its commit, EntregaAoEditor raises it when closing the invoice fails, and B_GravaClick
// reads it to choose the closing message.
bool& importadoComInconsistencias()
{
    static bool v = false;
    return v;
}

// An amount of the window's texts: empty is 0, "." becomes ",".
double valorTexto(const QString& t, const char* membro)
{
    // An element the document leaves out reaches here as blank text and counts as zero, so
    // optional amounts such as vDesc or vOutro never reach the conversion and its error.
    if (t.trimmed().isEmpty())
        return 0;
    // The conversion error is turned into a db::Error naming the XML element, so the user sees
    // which amount is malformed. The element name in membro serves only that message and does not
    // affect the value.
    try {
        return text::XmlAmountToFloat(t);
    } catch (const text::ConversionError&) {
        throw db::Error(QStringLiteral("O elemento %1 do documento não contém um número válido: \"%2\"")
                            .arg(QString::fromLatin1(membro), t));
    }
}

// Pads with zeros on the left up to three characters and leaves longer codes alone: "49" becomes
// "049" and an empty text becomes "000". Callers that want another default for a missing code must
// test for empty before calling.
QString pad3(const QString& codigo) { return codigo.size() >= 3 ? codigo : codigo.rightJustified(3, u'0'); }

db::Field& f(db::Dataset& t, const char* nome) { return xml_import::campoDoConjunto(t, nome); }
// Marks the row that carries the totals of a merged material. Such a row is exempt from the
// mandatory target checks, replaces the summed quantities in agrupaItens instead of adding to
// them, and teaches no tax mapping.
bool agrupado(db::Dataset& t) { return txt(t, "AgruparMaterial") == QStringLiteral("1"); }

// The pointer is dereferenced at once, so the alias must be registered before the save runs.
db::Database& banco() { return *db::Database::byAlias(QStringLiteral("Data_Base")); }

// Freezes the grid while rows are walked, whatever way the walk ends.
struct GradeCongelada {
    db::Dataset& t;
    explicit GradeCongelada(db::Dataset& d) : t(d) { t.disableControls(); }
    ~GradeCongelada() { t.enableControls(); }
};

} // namespace

// Gives other units the same flag through a reference, so a value assigned through it is seen by
// the save here.
bool& ImportadoComInconsistencias() { return importadoComInconsistencias(); }

// Keeps one query object per exact SQL text and hands it back closed, ready for new parameters.
// Two uses of the same text share that object, so a caller must finish reading a result before
// anything it calls asks for the same statement again.
platform::db::Query& NucleoDePara::consulta(const QString& sql)
{
    // The save runs the same statements for every item: each is prepared once per window.
    std::unique_ptr<db::Query>& q = m_consultas[sql];
    if (!q)
        q = std::make_unique<db::Query>(sql);
    // Closing first drops the result of the previous use, so the caller can bind new values and
    // open the statement afresh.
    q->close();
    return *q;
}

// Binds the pairs by name on the cached statement and executes it. Because the statement is reused
// between items, a call must list each parameter the SQL names; one left out is not set by this
// call.
void NucleoDePara::executaSql(const QString& sql,
                                                          const std::vector<std::pair<const char*, QVariant>>& valores)
{
    db::Query& q = consulta(sql);
    for (const auto& [nome, valor] : valores) {
        db::Param& p = q.paramByName(QString::fromLatin1(nome));
        // A null must be cleared explicitly: the parameter belongs to a reused statement and could
        // otherwise still hold the value of the row before.
        if (db::isNull(valor))
            p.clear();
        else
            p.setValue(valor);
    }
    q.execSQL();
}

// Runs before Grava opens its transaction, so a refusal here has nothing to undo. Each date or
// category check puts the focus on the control at fault before throwing, and the message starts
// with the invoice number. It also hands the category over to the value that SeqCategoriaEntrada
// later supplies to the header.
void NucleoDePara::verificaDatasCategoria()
{
    m_geraCustoMedio = false;
    // Zero means no category was typed: the stored category is then left alone, and the check
    // further down refuses the save.
    if (ctl->edt_CategoriaEntrada->Value() != 0)
        setSeqCategoriaEntrada(ctl->edt_CategoriaEntrada->Value());
    // Read once, so both date checks compare with the same day even around midnight. The
    // comparisons are strict, so a document entered or issued today is accepted.
    const QDate hoje = QDate::currentDate();
    if (ctl->edt_Data->isEmpty()) {
        ui::focusControl(ctl->edt_Data);
        throw db::Error(m_nNF + QStringLiteral(" - Operação não realizada! Data Entrada deve ser informada."));
    }
    if (ctl->edt_Data->date() > hoje) {
        ui::focusControl(ctl->edt_Data);
        throw db::Error(m_nNF + QStringLiteral(" - Operação não realizada! Data Entrada não pode ser superior a data atual."));
    }
    if (ctl->edt_DataEmi->isEmpty() || ctl->edt_DataEmi->date() > hoje) {
        ui::focusControl(ctl->edt_DataEmi);
        throw db::Error(m_nNF + QStringLiteral(" - Operação não realizada! Data Emissão não pode ser superior a data atual ou Data "
                                             "Emissão não informada."));
    }
    if (ctl->edt_CategoriaEntrada->text().trimmed().isEmpty() || ctl->edt_CategoriaEntrada->Value() == 0) {
        ui::focusControl(ctl->edt_CategoriaEntrada);
        throw db::Error(m_nNF + QStringLiteral(" - Operação não realizada! Categoria de Entrada deve ser informada."));
    }
    // The purchase order is demanded only while its memo is visible, since a user could not fill
    // in a hidden one. A memo holding only spaces or line breaks counts as empty.
    if (ui::visibleFlag(ctl->Memo_OrdemCompra) && categoriaObrigaOrdemCompra(ctl->edt_CategoriaEntrada->Value())
        && ctl->Memo_OrdemCompra->toPlainText().trimmed().isEmpty())
        throw db::Error(m_nNF + QStringLiteral(" - Operação não realizada! Ordem de Compra deve ser preenchida, pois na Categoria "
                                             "Informada é Obrigatório."));
}

// Walks the rows and throws at the first that breaks a rule, so the cursor is left on that row
// when the grid is thawed. It runs ahead of every write of the save, which lets the later steps
// rely on the target columns of ungrouped rows being filled.
void NucleoDePara::verificaGrade()
{
    m_RxMemoryData.setIndexFieldNames(QStringLiteral("ProdutoPara;AgruparMaterial"));
    GradeCongelada congelada(m_RxMemoryData);
    // The order of this table decides which message a row with several gaps gives: a row lacking
    // both product and CFOP reports the product.
    static const std::pair<const char*, const char*> obrigatorios[] = {
        {"ProdutoPara", " - Existe campo Para do produto que deve ser informado."},
        {"CfopPara", " - Existe campo Para do CFOP que deve ser informado."},
        {"IcmsPara", " - Existe campo Para do ICMS que deve ser informado."},
        {"IpiPara", " - Existe campo Para do IPI que deve ser informado."},
        {"CofinsPara", " - Existe campo Para do Pis/Cofins que deve ser informado."}};
    for (m_RxMemoryData.first(); !m_RxMemoryData.eof(); m_RxMemoryData.next()) {
        // Grouped rows are let through without targets because agrupaItens takes CFOP, ICMS, IPI,
        // PIS and COFINS from the ungrouped rows only.
        if (!agrupado(m_RxMemoryData)) {
            for (const auto& [coluna, mensagem] : obrigatorios)
                if (txt(m_RxMemoryData, coluna).isEmpty())
                    throw db::Error(m_nNF + QString::fromUtf8(mensagem));
            verificaRegraCfop();
            // Applies only where the window's rules ask for full CFOP codes: "102" is refused and
            // "1102" passes. An empty code has already been stopped by the mandatory check above.
            if (Geracao.cfopDeQuatroDigitos && txt(m_RxMemoryData, "CfopPara").size() < 4)
                throw db::Error(m_nNF + QStringLiteral(" - O Campo CFOP Para ") + txt(m_RxMemoryData, "CfopPara")
                                + QStringLiteral(" não pode ser menor que 4 dígitos."));
        }
        // Unlike the target checks, this one covers grouped rows too. SequencialNotaSaida is part
        // of the key by which agrupaItens merges rows, so with return tracking on each row needs
        // its outgoing invoice.
        if (f(m_RxMemoryData, "SequencialNotaSaida").isNull() && m_vRealizaApontamentoRetornoNotaRemessa == 1)
            throw db::Error(m_nNF + QStringLiteral(" - Existe campo Nota Remessa que deve ser informado."));
    }
}

// Makes a working copy of the cost distribution so that verificaDistribuicao can filter by product
// without disturbing the rows that gravaDistribuicao writes. It must run after the splits that
// should be checked: with rateioPorItemAgrupado the purchase order split comes after the merge, so
// its result is not in this copy.
void NucleoDePara::copiaDistribuicao()
{
    m_RxMDistribuicaoCustoAux.close();
    m_RxMDistribuicaoCustoAux.open();
    // A filter left on by the window would hide rows, and both the copy and the totals checked
    // from it would then lack them.
    m_RxMDistribuicaoCusto.setFiltered(false);
    for (m_RxMDistribuicaoCusto.first(); !m_RxMDistribuicaoCusto.eof(); m_RxMDistribuicaoCusto.next()) {
        m_RxMDistribuicaoCustoAux.append();
        for (const char* c : {"id_item", "ProdutoPara", "CodigoAlmoxarifado", "CodigoContaContabil", "Valor"})
            f(m_RxMDistribuicaoCustoAux, c).setValue(f(m_RxMDistribuicaoCusto, c).value());
        // An empty cost object is not copied, so the field stays as the append left it rather than
        // receiving a blank value.
        if (!txt(m_RxMDistribuicaoCusto, "CodigoObjetoCusto").isEmpty())
            f(m_RxMDistribuicaoCustoAux, "CodigoObjetoCusto").setValue(f(m_RxMDistribuicaoCusto, "CodigoObjetoCusto").value());
        m_RxMDistribuicaoCustoAux.post();
    }
}

// For each material with a direct-application row, the distributed values must equal the net value
// plus ICMS ST of its items. Two rows of 100.00 + 5.00 and 50.00 + 0.00 need a distribution of
// 155.00. The materials are listed first because the second pass filters the same dataset, which
// would upset a walk still in progress.
void NucleoDePara::verificaDistribuicao()
{
    m_RxMemoryData.setIndexFieldNames(QStringLiteral("ProdutoPara;AgruparMaterial"));
    GradeCongelada congelada(m_RxMemoryData);
    CodigoProdutoAux = 0;
    QStringList materiais;
    for (m_RxMemoryData.first(); !m_RxMemoryData.eof(); m_RxMemoryData.next())
        if (f(m_RxMemoryData, "AplicacaoDireta").asInteger() == 1) {
            // The product number is kept as text so that repeated rows give one entry; the same
            // text is converted back for the filter and shown in the error message.
            const QString p = text::FloatToStr(num(m_RxMemoryData, "ProdutoPara"));
            if (!materiais.contains(p))
                materiais << p;
        }
    // Takes the product filter off when the method ends, also by a throw, so the window never
    // keeps showing a single product. Being declared after the freeze, it is destroyed before it:
    // the filter goes first and the grid thaws afterwards with all its rows.
    struct SemFiltro {
        db::Dataset& t;
        ~SemFiltro() { t.setFiltered(false); }
    } semFiltro{m_RxMemoryData};
    for (const QString& p : materiais) {
        const double material = p.toDouble();
        // The filter looks at the product alone, so once one row of a material is of direct
        // application, all rows of that material enter the sum.
        m_RxMemoryData.setFilter([material](db::Dataset& d) { return num(d, "ProdutoPara") == material; });
        m_RxMemoryData.setFiltered(true);
        double itens = 0;
        for (m_RxMemoryData.first(); !m_RxMemoryData.eof(); m_RxMemoryData.next())
            itens += num(m_RxMemoryData, "ProdutoValorLiquido") + num(m_RxMemoryData, "ValorIcmsST");
        CodigoProdutoAux = material;
        // The filter reads CodigoProdutoAux each time it is evaluated, so the member has to be set
        // before the filter is switched on and must not change during the walk.
        m_RxMDistribuicaoCustoAux.setFilter([this](db::Dataset& d) {
            return f(d, "ProdutoPara").asInteger() == qint64(CodigoProdutoAux);
        });
        m_RxMDistribuicaoCustoAux.setFiltered(true);
        // Sums of binary fractions carry noise: 0.1 + 0.2 is not exactly 0.3. Turning both totals
        // into text removes that noise, while a real difference of one cent still shows and stops
        // the save.
        double distribuido = 0;
        for (m_RxMDistribuicaoCustoAux.first(); !m_RxMDistribuicaoCustoAux.eof(); m_RxMDistribuicaoCustoAux.next())
            distribuido += num(m_RxMDistribuicaoCustoAux, "Valor");
        // Compared as the 15-digit texts of both sums.
        if (text::FloatToStr(distribuido) != text::FloatToStr(itens))
            throw db::Error(m_nNF + QStringLiteral(" - Valor da Distribuição Financeira ") + text::FloatToStr(distribuido)
                            + QStringLiteral(" não confere com os itens da nota. Item:") + p + QStringLiteral(" = ")
                            + text::FloatToStr(itens));
    }
}

// An empty list of titles passes without comparison, and gravaTitulos then writes none. Otherwise
// the titles must add up to the document's total, not to the sum of the rows in the grid.
void NucleoDePara::verificaTitulos()
{
    if (m_RxMTitulos.isEmpty())
        return;
    double soma = 0;
    for (m_RxMTitulos.first(); !m_RxMTitulos.eof(); m_RxMTitulos.next())
        soma += num(m_RxMTitulos, "Valor");
    // Both sides go through the same rounding to cents, so instalments of 33.33, 33.33 and 33.34
    // match a total of 100.00 whatever noise the addition leaves.
    if (cents(soma) != cents(valorTexto(m_ValorTotal, "vNF")))
        throw db::Error(textoAviso(Aviso::TitulosNaoConferem, QStringLiteral("Valor dos Títulos não confere com os itens da nota.")));
}

// Finds who the invoice belongs to and returns the customer code for a return, or 0 for an
// ordinary entry. The supplier code does not come back as the result: it is left in m_codFornec,
// which the header and the supplier links read, so this must run before both. With no category row
// loaded, the invoice is treated as an ordinary entry.
double NucleoDePara::verificaEntidade()
{
    const bool devolucao = !m_q_CategoriaEntrada.isEmpty() && m_q_CategoriaEntrada[QStringLiteral("DEVOLUCAO")].asInteger() == 1;
    double cliente = 0;
    if (devolucao) {
        db::Query q(QStringLiteral("SELECT CODIGO_CLIENTE FROM KORVA_FIN.CLIENTE WHERE ID_ENTIDADE = :ID_ENTIDADE"));
        q.paramByName(QStringLiteral("ID_ENTIDADE")).setAsFloat(m_IdEntidade);
        q.open();
        if (q.isEmpty())
            throw db::Error(m_nNF + QStringLiteral(" - Atenção! Para notas de devolução a entidade cadastrada deve ser um Cliente."));
        cliente = q.field(0).asFloat();
    } else {
        // An entity may have several supplier records; the ordering makes the lowest code win, so
        // the same document gives the same supplier each time.
        db::Query q(QStringLiteral("SELECT CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR WHERE ID_ENTIDADE = :ID_ENTIDADE"
                                   " ORDER BY CODIGO_FORNECEDOR"));
        q.paramByName(QStringLiteral("ID_ENTIDADE")).setAsFloat(m_IdEntidade);
        q.open();
        if (q.isEmpty()) {
            // The member is cleared before the throw so that the supplier of an earlier lookup is
            // not left behind.
            m_codFornec = 0;
            throw db::Error(m_nNF + QStringLiteral(" - Atenção! Para notas de entrada a entidade cadastrada deve ser um Fornecedor."));
        }
        m_codFornec = codigo_fornecedor = q.field(0).asFloat();
    }
    // Reached by both branches, so an inactive entity stops returns as well as ordinary entries.
    if (!EntidadeAtiva(m_IdEntidade))
        throw db::Error(textoAviso(Aviso::EntidadeInativa, m_nNF + QStringLiteral(" - Atenção! Esse Fornecedor encontra-se inativado"
                                                                                 " no Sistema. Verificar o Cadastro de Entidades!")));
    return cliente;
}

// Writes the invoice header and returns its key, which the later steps use to attach their own
// rows. The lookups and refusals come before the insert: the document model must be registered and
// the access key must be new for the company. It receives the customer code from verificaEntidade
// and takes the supplier code from m_codFornec.
double NucleoDePara::gravaCabecalho(double cliente)
{
    m_RxMemoryData.setIndexFieldNames(QStringLiteral("ProdutoPara"));
    // The key is drawn before the insert because the window and the editor are told of it as well.
    // An Oracle sequence does not roll back, so a save refused further down leaves a gap in the
    // numbers, which is harmless.
    const double nota = ProximoSequencial(QStringLiteral("KORVA_MAT.SQ_NOTA_ENTRADA"));
    m_SequencialNota = nota;
    if (TF_Nota_Entrada_Detalhe_Novo* e = editorNotas())
        nota_entrada::DefineNotaImportada(*e, nota);

    db::Query modelo(QStringLiteral("SELECT ID_MODELO_DOCUMENTO_EFD, CODIGO_MODELO_DOCUMENTO FROM KORVA_FIS.MODELO_DOCUMENTO_EFD"
                                    " WHERE CODIGO_MODELO_DOCUMENTO = :CODIGO"));
    modelo.paramByName(QStringLiteral("CODIGO")).setAsString(m_Especie);
    modelo.open();
    // An invoice without its model is one the editor refuses to close: a model the company has
    // not registered (an NFC-e, model 65, say) stops the import before anything is written.
    if (modelo.isEmpty() && !m_Especie.trimmed().isEmpty())
        throw db::Error(m_nNF + QStringLiteral(" - O modelo de documento %1 não está cadastrado nos modelos de documento fiscal"
                                             " (EFD): cadastre-o antes de importar este documento.")
                                  .arg(m_Especie.trimmed()));
    // A model that was named but not found has already thrown above, so the last two outcomes
    // concern only a document with a blank model: it gets 0 where modeloAusenteZero is set and
    // null elsewhere.
    const QVariant idModelo = !modelo.isEmpty() ? QVariant(modelo.field(0).asFloat())
                              : Geracao.modeloAusenteZero ? QVariant(0.0)
                                                          : QVariant();
    const QString codigoModelo = modelo.isEmpty() ? QString() : modelo.field(1).asString();

    const qint64 tipoDevolucao = m_q_CategoriaEntrada.isEmpty() ? 0 : m_q_CategoriaEntrada[QStringLiteral("DEVOLUCAO")].asInteger();
    // Decides which of the two party columns is filled: a return writes the customer and leaves
    // the supplier null, an ordinary entry does the reverse. The switch settles whether any
    // non-zero DEVOLUCAO counts as a return or only the value 1.
    const bool devolucao = Geracao.devolucaoNaoZeroNoCabecalho ? tipoDevolucao != 0 : tipoDevolucao == 1;
    const bool cte = EspecieDocumento() == QStringLiteral("CTe");
    // Both the model number and the short name are recognised: "55" or "NFe" gives NFe, "57" or
    // "CTe" gives CTe. Anything else, such as "65", is stored as NF.
    QString especie = QStringLiteral("NF");
    if (m_Especie == QStringLiteral("55") || m_Especie == QStringLiteral("NFe"))
        especie = QStringLiteral("NFe");
    else if (m_Especie == QStringLiteral("57") || m_Especie == QStringLiteral("CTe"))
        especie = QStringLiteral("CTe");
    QString tipoFrete = QStringLiteral("C");
    // A CT-e keeps "C". For other documents only the freight mode "0" gives "C"; each other value,
    // a blank one included, gives "F".
    if (!cte)
        tipoFrete = m_ModalidadeFrete == QStringLiteral("0")
                        ? QStringLiteral("C")
                        : QStringLiteral("F");
    // Turns an IBGE code into the system's own city code. A blank or unknown code gives null, so a
    // missing city leaves the freight origin or destination empty and does not stop the import.
    const auto cidade = [](const QString& ibge) -> QVariant {
        if (ibge.trimmed().isEmpty())
            return {};
        db::Query q(QStringLiteral("SELECT CODIGO_CIDADE FROM KORVA_FIN.CIDADE WHERE CODIGO_IBGE = :IBGE"));
        q.paramByName(QStringLiteral("IBGE")).setAsFloat(TextoParaValor(ibge, 0));
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    };
    const bool energia = codigoModelo == QStringLiteral("06") || codigoModelo == QStringLiteral("28")
                         || codigoModelo == QStringLiteral("29");
    // The connection type and voltage group are filled only for models 06, 28 and 29; other
    // documents get null. The dataset's state is tested before the field is read, since the
    // parameters may be closed or empty.
    const auto parametroMaterial = [&](const char* c) -> QVariant {
        if (!energia || !m_Q_ParametrosMateriais.active() || m_Q_ParametrosMateriais.isEmpty())
            return {};
        return m_Q_ParametrosMateriais[QString::fromLatin1(c)].value();
    };
    const QDateTime entrada(ctl->edt_Data->date(), QTime());
    const QVariant nulo;
    // The key is checked again here, inside the save's write transaction, so that two
    // imports of one document never both write it; the unique index of the keys stands
    // behind this check.
    const QString chaveAcesso = QString(m_ChaveAcessoNFe).remove(QStringLiteral("NFe"));
    // Looks for an invoice of this company with the same access key and returns the finished
    // message, or an empty text when there is none. It is used twice: ahead of the insert, and
    // again when the unique index has refused it.
    const auto notaExistente = [&]() -> QString {
        db::Query q(QStringLiteral("SELECT NOTA_ENTRADA, DATA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                                   " WHERE CODIGO_EMPRESA = :EMPRESA AND CHAVE_ACESSO_NFE = :CHAVE"));
        q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(CodigoEmpresa);
        q.paramByName(QStringLiteral("CHAVE")).setAsString(chaveAcesso);
        q.open();
        if (q.isEmpty())
            return {};
        return QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema - Documento: ")
               + q.field(0).asString() + QStringLiteral(" - Data de Entrada: ") + q.field(1).asDateTime().date().toString(QStringLiteral("dd/MM/yyyy"))
               + QStringLiteral(" - Chave de Acesso: ") + chaveAcesso;
    };
    // Documents without an access key skip the check; otherwise one keyless invoice could block
    // the next.
    if (!chaveAcesso.trimmed().isEmpty())
        if (const QString existente = notaExistente(); !existente.isEmpty())
            throw db::Error(existente);
    try {
    // Columns and values match by position, so a new column needs its value at the same place in
    // the second list. ICMS amounts start at 0 here, and IMPORTADA is 1. CODIGO_INDICE is written
    // as 1, and gravaTitulos copies that column from this row into each payable title.
    executaSql(QStringLiteral(
                "BEGIN INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_CLIENTE, CODIGO_EMPRESA,"
                " NOTA_ENTRADA, SERIE, ESPECIE, DATA_EMISSAO, DATA_ENTRADA, DESPESAS_ACESSORIAS, VALOR_TOTAL, DESCONTOS,"
                " TOTAL_PRODUTOS, SENHA, CONFERIDA, BASE_ICMS, ALIQUOTA_ICMS, VALOR_ICMS, ISENTOS_ICMS, OUTRAS_ICMS, BASE_IPI,"
                " ALIQUOTA_IPI, VALOR_IPI, ISENTOS_IPI, OUTRAS_IPI, FRETE, SITUACAO, VALOR_TRANSFERIDO,"
                " SEQUENCIAL_CATEGORIA_ENTRADA, USUARIO, TIPO_FRETE, PESO_BRUTO, PESO_LIQUIDO, ESPECIE_VOLUMES, DATA_LIVRO,"
                " SUBSTITUICAO_ICMS, ORIGEM, UF, COMPLEMENTO, VALOR_SERVICO, IMPRESSAO_BASE_ICMS, PLACA_VEICULO, CODIGO_INDICE,"
                " NECESSITA_AJUSTE_MANUAL, CHAVE_ACESSO_NFE, UF_PLACA, ACERTO_PESSOA_JURIDICA, VALOR_IMPOSTO_IMPORTACAO,"
                " ID_MODELO_DOCUMENTO_EFD, SEQUENCIAL_CONDICAO_PAGAMENTO, IMPORTADA, CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO,"
                " ORIGEM_FRETE, DESTINO_FRETE, ID_MODALIDADE_TRANSPORTE)"
                " VALUES (:NOTA, :FORNECEDOR, :CLIENTE, :EMPRESA, :NUMERO, :SERIE, :ESPECIE, :EMISSAO, :ENTRADA, :DESPESAS,"
                " :VALOR_TOTAL, :DESCONTOS, :TOTAL_PRODUTOS, KORVA_MAT.SQ_SENHA_NOTA.NEXTVAL, 'N', 0, 0, 0, 0, 0, 0, 0, :VALOR_IPI,"
                " 0, 0, :FRETE, 'A', 0, :CATEGORIA, :USUARIO, :TIPO_FRETE, :PESO_BRUTO, :PESO_LIQUIDO, :ESPECIE_VOLUMES,"
                " :DATA_LIVRO, :SUBSTITUICAO_ICMS, 'M', :UF, 0, :VALOR_SERVICO, 0, :PLACA, 1, 0, :CHAVE, :UF_PLACA, 0, 0,"
                " :MODELO, NULL, 1, :TIPO_LIGACAO, :GRUPO_TENSAO, :ORIGEM_FRETE, :DESTINO_FRETE, :MODALIDADE); END;"),
            {{"NOTA", nota},
             {"FORNECEDOR", devolucao ? nulo : QVariant(m_codFornec)},
             {"CLIENTE", devolucao ? QVariant(cliente) : nulo},
             {"EMPRESA", CodigoEmpresa},
             {"NUMERO", m_NumeroNota},
             {"SERIE", m_Serie},
             {"ESPECIE", especie},
             {"EMISSAO", QDateTime(ctl->edt_DataEmi->date(), QTime())},
             {"ENTRADA", entrada},
             {"DESPESAS", valorTexto(m_DespesasAcessorias, "vOutro")},
             {"VALOR_TOTAL", valorTexto(m_ValorTotal, cte ? "vTPrest" : "vNF")},
             {"DESCONTOS", valorTexto(m_Descontos, "vDesc")},
             // A CT-e's freight is what the invoice bought: its item carries it, and the editor's
             // total (products, services, taxes) keeps the document's vTPrest only so.
             {"TOTAL_PRODUTOS", notaDeServico() ? 0.0 : cte ? valorTexto(m_ValorTotal, "vTPrest") : valorTexto(m_TotalProdutos, "vProd")},
             {"VALOR_IPI", valorTexto(m_ValorIPINota, "vIPI")},
             {"FRETE", valorTexto(m_ValorFrete, "vFrete")},
             {"CATEGORIA", SeqCategoriaEntrada()},
             {"USUARIO", UsuarioAtual()},
             {"TIPO_FRETE", tipoFrete},
             {"PESO_BRUTO", valorTexto(m_PesoBruto, "pesoB")},
             {"PESO_LIQUIDO", valorTexto(m_PesoLiquido, "pesoL")},
             {"ESPECIE_VOLUMES", m_EspVol},
             {"DATA_LIVRO", entrada},
             {"SUBSTITUICAO_ICMS", valorTexto(m_SubstituicaoICMS, "vST")},
             {"UF", m_UF},
             // An NF-e's services (ISSQNtot/vServ) are part of its total outside a service category too.
             {"VALOR_SERVICO", !notaDeServico() ? (cte || m_valorServico.trimmed().isEmpty() ? 0.0 : valorTexto(m_valorServico, "vServ"))
                                                : valorTexto(cte ? m_valorServico : m_TotalProdutos, cte ? "vTPrest" : "vProd")},
             {"PLACA", m_PlacaTransporte},
             {"CHAVE", chaveAcesso},
             {"UF_PLACA", m_UFTransportadora},
             {"MODELO", idModelo},
             {"TIPO_LIGACAO", parametroMaterial("CODIGO_TIPO_LIGACAO")},
             {"GRUPO_TENSAO", parametroMaterial("CODIGO_GRUPO_TENSAO")},
             {"ORIGEM_FRETE", cidade(m_cMunicipioOrigem)},
             {"DESTINO_FRETE", cidade(m_cMunicipioDestino)},
             {"MODALIDADE", Geracao.modalidadeDaCategoria && vIdModalidadeTransporte > 0 ? QVariant(vIdModalidadeTransporte) : nulo}});
    } catch (const db::Error& e) {
        // Only a violation of the access key index is translated. Any other database error goes on
        // unchanged, so its own text reaches the failure message of Grava.
        if (!e.message().contains(QStringLiteral("UX_NOTA_ENTRADA_CHAVE"), Qt::CaseInsensitive))
            throw;
        // The index fired although the earlier check found nothing, so another import wrote the
        // key in between. The lookup is repeated to name that invoice; if the row still cannot be
        // read, the database's own message is given.
        const QString existente = notaExistente();
        throw db::Error(existente.isEmpty() ? e.message() : existente);
    }
    verificaOrdemCompraDireta();
    return nota;
}

namespace {

// The materials a column of the rows names, as plain numbers, read without moving the rows'
// cursor (no scroll events).
std::vector<qlonglong> materiaisDasLinhas(db::Dataset& d, const char* coluna)
{
    // The set drops repeated materials and puts them in ascending order: rows with 123, 7 and 123
    // give 7 and 123. A code that yields no number is left out, and such a row is later answered
    // by a statement of its own.
    std::set<qlonglong> codigos;
    const int c = d.fieldByName(QString::fromLatin1(coluna)).index();
    for (int i = 0; i < d.rowCount(); ++i)
        if (const auto n = xml_import::numeroDoCodigo(SomenteNumeros(d.valueAt(i, c).toString())))
            codigos.insert(*n);
    return {codigos.begin(), codigos.end()};
}

// What a statement per row would find for a material, read for all the rows' materials at
// once: `lida(material)` is empty for a material the reading does not answer.
class LidasPorMaterial {
public:
    // The statement must select CODIGO_MATERIAL, which is removed from each line and becomes its
    // key. A range read with BETWEEN can bring back materials nobody asked for: with 10 and 14
    // wanted, 12 may come too, and it is dropped here.
    LidasPorMaterial(const QString& sql, const std::vector<QVariant>& antes, const std::vector<qlonglong>& materiais)
        : m_lidos(materiais.begin(), materiais.end())
    {
        for (QVariantMap& l : xml_import::emFaixas(sql, antes, materiais)) {
            const qlonglong n = l.take(QStringLiteral("CODIGO_MATERIAL")).toLongLong();
            if (m_lidos.count(n))
                m_linhas[n].push_back(std::move(l));
        }
    }
    // Null and an empty list mean different things. Null says the material was not part of the
    // reading, so the caller must query it; an empty list says it was read and has no lines. The
    // pointer is valid only while this object lives.
    const std::vector<QVariantMap>* lida(const QString& material) const
    {
        static const std::vector<QVariantMap> nenhuma;
        const auto n = xml_import::numeroDoCodigo(material);
        if (!n || !m_lidos.count(*n))
            return nullptr;
        const auto a = m_linhas.find(*n);
        return a == m_linhas.end() ? &nenhuma : &a->second;
    }

private:
    std::set<qlonglong> m_lidos;
    std::map<qlonglong, std::vector<QVariantMap>> m_linhas;
};

} // namespace

// Teaches the system which of our materials a supplier's code stands for. When the code is new to
// the row's material, it is first taken away from any other material, then inserted or put in
// place of the material's present code. If "A1" named material 10 and the row maps it to 20, whose
// code is "B7", the link of 10 goes and 20 changes from "B7" to "A1".
void NucleoDePara::gravaVinculosFornecedor()
{
    // The supplier's codes of the rows' materials, read before the walk; once the walk writes
    // a link, each row reads its own again.
    const LidasPorMaterial lidos(QStringLiteral("SELECT MF.CODIGO_MATERIAL, MF.CODIGO_MATERIAL_FORNECEDOR FROM KORVA_MAT.MATERIAL_FORNECEDOR MF"
                                                " JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL"
                                                " WHERE MF.CODIGO_FORNECEDOR = :1 AND MF.CODIGO_MATERIAL BETWEEN :2 AND :3"),
                                 {m_codFornec}, materiaisDasLinhas(m_RxMemoryData, "ProdutoPara"));
    GradeCongelada congelada(m_RxMemoryData);
    bool escreveu = false;
    for (m_RxMemoryData.first(); !m_RxMemoryData.eof(); m_RxMemoryData.next()) {
        // The supplier's code is kept as the document gives it; a material keeps one code
        // per supplier, and a code names one material of the supplier.
        const QString de = txt(m_RxMemoryData, "ProdutoDe");
        if (de.trimmed().isEmpty())
            continue;
        const QString material = SomenteNumeros(txt(m_RxMemoryData, "ProdutoPara"));
        std::vector<QString> atuais;   // the material's codes of the supplier, as the statement gives them
        // The first write ends the use of the early reading, because the delete below can remove a
        // link belonging to the material of a later row, which the reading would still show.
        const std::vector<QVariantMap>* lida = escreveu ? nullptr : lidos.lida(material);
        // With two or more codes the order matters, since the first is the one replaced. The
        // statement per row is then asked, so that its order decides and not that of the range
        // reading.
        if (lida && lida->size() <= 1) {
            for (const QVariantMap& l : *lida)
                atuais.push_back(l.value(QStringLiteral("CODIGO_MATERIAL_FORNECEDOR")).toString());
        } else {
            db::Query& q = consulta(QStringLiteral("SELECT MF.CODIGO_MATERIAL_FORNECEDOR FROM KORVA_MAT.MATERIAL_FORNECEDOR MF"
                                       " JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL"
                                       " WHERE MF.CODIGO_MATERIAL = :MATERIAL AND MF.CODIGO_FORNECEDOR = :FORNECEDOR"));
            q.paramByName(QStringLiteral("MATERIAL")).setAsString(material);
            q.paramByName(QStringLiteral("FORNECEDOR")).setAsFloat(m_codFornec);
            q.open();
            for (q.first(); !q.eof(); q.next())
                atuais.push_back(q.field(0).asString());
        }
        // The comparison is exact, spaces included, because the code is stored just as the
        // document writes it.
        if (std::find(atuais.begin(), atuais.end(), de) != atuais.end())
            continue;   // the link holds the code already
        escreveu = true;
        // Runs before the insert or update, whatever material holds the code. Without it two
        // materials would carry the same supplier code and a later import could not tell which is
        // meant.
        executaSql(QStringLiteral("DELETE FROM KORVA_MAT.MATERIAL_FORNECEDOR WHERE CODIGO_FORNECEDOR = :FORNECEDOR"
                               " AND CODIGO_MATERIAL_FORNECEDOR = :CODIGO"),
                {{"FORNECEDOR", m_codFornec}, {"CODIGO", de}});
        // The insert selects from the material table, so a material that does not exist adds no
        // link and raises no error. In the other branch only the code listed first is replaced;
        // further codes of the same material stay.
        if (atuais.empty())
            // The link's own key, the row's material description and the material's unit.
            executaSql(QStringLiteral("INSERT INTO KORVA_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_MATERIAL,"
                                      " CODIGO_FORNECEDOR, DESCRICAO, CODIGO_UNIDADE_MEDIDA, CODIGO_MATERIAL_FORNECEDOR)"
                                      " SELECT KORVA_MAT.SQ_MATERIAL_FORNECEDOR.NEXTVAL, M.CODIGO_MATERIAL, :FORNECEDOR, :DESCRICAO,"
                                      " M.CODIGO_UNIDADE_MEDIDA, :CODIGO FROM KORVA_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :MATERIAL"),
                       {{"FORNECEDOR", m_codFornec},
                        {"DESCRICAO", txt(m_RxMemoryData, "DescricaoProdutoPara")},
                        {"CODIGO", de},
                        {"MATERIAL", material}});
        else
            executaSql(QStringLiteral("UPDATE KORVA_MAT.MATERIAL_FORNECEDOR SET CODIGO_MATERIAL_FORNECEDOR = :CODIGO"
                                   " WHERE CODIGO_FORNECEDOR = :FORNECEDOR AND CODIGO_MATERIAL = :MATERIAL"
                                   " AND CODIGO_MATERIAL_FORNECEDOR = :ANTIGO"),
                    {{"CODIGO", de}, {"FORNECEDOR", m_codFornec}, {"MATERIAL", material}, {"ANTIGO", atuais.front()}});
    }
}

// Merges neighbouring rows of the same product and outgoing invoice into one item of
// m_RxMemoryDataAux. Amounts are added over the whole group, while quantity and units of a grouped
// row replace the sums before it. Rows of 10 and 20 units worth 50 and 100, followed by a grouped
// row of 2 units with no value, give 2 units worth 150 at a unit price of 75.
void NucleoDePara::agrupaItens()
{
    m_RxMemoryData.setIndexFieldNames(QStringLiteral("ProdutoPara;AgruparMaterial"));
    m_RxMemoryDataAux.close();
    m_RxMemoryDataAux.open();
    GradeCongelada congelada(m_RxMemoryData);
    // A complementary invoice may correct values without moving goods, so its items are allowed a
    // zero quantity.
    const bool complemento = !m_q_CategoriaEntrada.isEmpty() && m_q_CategoriaEntrada[QStringLiteral("NOTA_COMPLEMENTO")].asInteger() != 0;
    const bool nfe = EspecieDocumento() == QStringLiteral("NFe");
    // Each column is found once for the whole walk.
    xml_import::CamposDoConjunto d(m_RxMemoryData), a(m_RxMemoryDataAux);
    // Rows merge only while this pair stays the same from one row to the next, so the same product
    // returned against two outgoing invoices remains two items.
    const auto chave = [&d] { return std::make_pair(d.num("ProdutoPara"), d.num("SequencialNotaSaida")); };
    // Amounts added up over all rows of a group, the grouped row included. The same list drives
    // both the adding and the writing to the merged item, so a new summed column needs only its
    // name here.
    static const char* const somas[] = {"ProdutoValor", "BaseCalculoIcms", "ValorIcms", "BaseCalculoIcmsST", "ValorIcmsST",
                                        "BaseCalculoIPI", "ValorIPI", "BaseCalculoPIS", "BaseCalculoCofins", "DescontoItem",
                                        "DespesasAcessorias", "ALIQUOTA_ICMS_ST_RETIDO", "BASE_CALCULO_ICMS_ST_RETIDO",
                                        "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO", "ValorPIS", "ValorCofins"};
    static const char* const aliquotas[] = {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST"};
    m_RxMemoryData.first();
    while (!m_RxMemoryData.eof()) {
        const auto atual = chave();
        // Tested on the row that opens each group. By now the header and supplier links have been
        // written, and the throw leaves it to the transaction to undo them.
        if (!complemento && d.num("QuantidadeConvertida") == 0 && !(d.txt("AgruparMaterial") == QStringLiteral("1")))
            throw db::Error(textoAviso(Aviso::SemQuantidade,
                                       QStringLiteral("Atenção! Existem itens sem quantidade informada!\nPara gravar o item é necessário"
                                                      " que a quantidade esteja preenchida! Por Favor Verifique os itens!")));
        m_RxMemoryDataAux.append();
        // The supplier's description goes along: a CT-e component learnt as a parameter is keyed by it.
        for (const char* c : {"id_item", "ProdutoPara", "DescricaoProdutoPara", "ProdutoDescricao", "FatorConversao",
                              "QuantidadeCompra", "AplicacaoDireta", "QtdeCxPc"})
            a(c).setValue(d(c).value());
        // The tax rules come from the group's first row and are carried only when entry taxes are
        // worked out automatically.
        if (m_vImpostoEntradaAutomatico)
            for (const char* c : {"id_parametro_imp_ent_ICMS", "id_parametro_imp_ent_IPI", "id_parametro_imp_ent_PISCOFINS"})
                a(c).setValue(d(c).value());
        if (m_vRealizaApontamentoRetornoNotaRemessa == 1)
            a("SequencialNotaSaida").setValue(d("SequencialNotaSaida").value());
        ctl->btnVisualizaRegrasImpostos->setVisible(m_vImpostoEntradaAutomatico);
        // Documents other than an NF-e take their rates from the first row of the group. For an
        // NF-e the rates are written again at each row further down, so the last row's remain.
        if (!nfe)
            for (const char* c : aliquotas)
                a(c).setValue(d(c).value());
        double soma[std::size(somas)] = {};
        double qtde = 0, convertida = 0;
        // These start as null for each group, so one that consists of a grouped row alone keeps
        // null freight, CFOP and tax codes.
        QVariant almox, unidade, unidadeMaterial, unidadeEstoque, frete, cfop, icms, cofins, pis, ipi, reducao, formato;
        while (!m_RxMemoryData.eof() && chave() == atual) {
            // The grouped row states the final quantity, hence the assignment and not an addition.
            // Its warehouse and units replace the earlier ones only when filled, so blanks do not
            // erase what the ordinary rows gave.
            if ((d.txt("AgruparMaterial") == QStringLiteral("1"))) {
                qtde = d.num("ProdutoQtde");
                convertida = d.num("QuantidadeConvertida");
                if (d.num("CodigoAlmoxarifado") > 0)
                    almox = d("CodigoAlmoxarifado").value();
                if (!d.txt("UnidadeMedida").isEmpty())
                    unidade = d("UnidadeMedida").value();
                if (!d.txt("UnidadeMaterial").isEmpty())
                    unidadeMaterial = d("UnidadeMaterial").value();
                if (!d.txt("UnidadeEstoque").isEmpty())
                    unidadeEstoque = d("UnidadeEstoque").value();
            } else {
                qtde += d.num("ProdutoQtde");
                convertida += d.num("QuantidadeConvertida");
                almox = d("CodigoAlmoxarifado").value();
                unidade = d("UnidadeMedida").value();
                unidadeMaterial = d("UnidadeMaterial").value();
                unidadeEstoque = d("UnidadeEstoque").value();
                // The merged item carries the freight of all its rows (the last row's alone
                // left the rest out of the invoice's total).
                frete = (frete.isNull() ? 0.0 : frete.toDouble()) + d.num("ValorFrete");
                cfop = d("CfopPara").value();
                icms = d("IcmsPara").value();
                cofins = d("CofinsPara").value();
                pis = d("PisPara").value();
                ipi = d("IpiPara").value();
            }
            // Remembers the last real warehouse seen in the whole walk. gravaDistribuicao falls
            // back on it for cost rows without a warehouse, so the merge has to come first.
            if (d.num("CodigoAlmoxarifado") > 0)
                m_ultimoAlmoxarifado = d.num("CodigoAlmoxarifado");
            for (size_t i = 0; i < std::size(somas); ++i)
                soma[i] += d.num(somas[i]);
            if (nfe)
                for (const char* c : aliquotas)
                    a(c).setValue(d(c).value());
            reducao = d("ReducaoIcms").value();
            formato = d("FORMATO_ICMS_ST_RETIDO").value();
            m_RxMemoryData.next();
        }
        for (size_t i = 0; i < std::size(somas); ++i)
            a(somas[i]).setAsFloat(soma[i]);
        // The tax is worked out only when the rows bring no value but do have a rate: a base of
        // 200.00 at 1.65 gives 3.30. A value from the document is never overwritten. The summed
        // bases must already be in the merged row, so this follows the loop above.
        for (const auto& [valor, base, aliq] : {std::tuple{"ValorPIS", "BaseCalculoPIS", "AliquotaPis"},
                                                std::tuple{"ValorCofins", "BaseCalculoCofins", "AliquotaCofins"}})
            if (a.num(valor) == 0 && a.num(aliq) > 0)
                a(valor).setAsFloat(a.num(base) * a.num(aliq) / 100);
        a("ProdutoQtde").setAsFloat(qtde);
        a("QuantidadeConvertida").setAsFloat(convertida);
        a("CodigoAlmoxarifado").setValue(almox);
        a("UnidadeMedida").setValue(unidade);
        a("UnidadeMaterial").setValue(unidadeMaterial);
        a("UnidadeEstoque").setValue(unidadeEstoque);
        a("ValorFrete").setValue(frete);
        a("CfopPara").setValue(cfop);
        a("IcmsPara").setValue(icms);
        a("CofinsPara").setValue(cofins);
        a("PisPara").setValue(pis);
        a("IpiPara").setValue(ipi);
        a("ReducaoIcms").setValue(reducao);
        // The format has three sources: cleared where the window does not handle retained ST,
        // taken from the group's last row under automatic taxes, and otherwise 1 when the merged
        // item has an ST value and null when it has none.
        if (!Geracao.stRetido)
            a("FORMATO_ICMS_ST_RETIDO").clear();
        else if (m_vImpostoEntradaAutomatico)
            a("FORMATO_ICMS_ST_RETIDO").setValue(formato);
        else
            a("FORMATO_ICMS_ST_RETIDO").setValue(a.num("ValorIcmsST") > 0 ? QVariant(1.0) : QVariant());
        // The price is derived again from the merged totals, since the rows may have had different
        // prices. A quantity of zero, possible on a complementary invoice, gives 0 and avoids the
        // division.
        a("ProdutoUnitario").setAsFloat(qtde > 0 ? a.num("ProdutoValor") / qtde : 0);
        m_RxMemoryDataAux.post();
    }
}

// Stores what the user settled in this window for the next import: the factor of each material and
// unit, and the target of each tax code per entry category. The walk only collects into maps; the
// writing follows once all rows are read. It walks the original rows, not the merged ones, because
// only these keep each source code of the document.
void NucleoDePara::gravaConversoesEMapeamentos()
{
    const double categoria = ctl->edt_CategoriaEntrada->Value();
    // Each table is keyed by the category and the supplier's code.
    struct Mapa {
        // Table, column and sequence names are placed into the SQL text, while codes and category
        // are bound as parameters. The names must therefore come from constants like those below,
        // never from document data.
        const char* tabela;
        const char* colunaDe;
        const char* colunaPara;
        const char* colunaChave;   // the row's own key and its sequence
        const char* sequencia;
    };
    // Updates the pair when category and source code are already known, and inserts it otherwise.
    // COUNT gives a row even when nothing matches, so the result can be read without an empty
    // test.
    const auto grava = [this, categoria](const Mapa& m, const QString& de, const QString& para) {
        db::Query q(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA AND %2 = :DE")
                        .arg(QString::fromLatin1(m.tabela), QString::fromLatin1(m.colunaDe)));
        q.paramByName(QStringLiteral("CATEGORIA")).setAsFloat(categoria);
        q.paramByName(QStringLiteral("DE")).setAsString(de);
        q.open();
        const auto atualiza = [&] {
            executaSql(QStringLiteral("UPDATE %1 SET %3 = :PARA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA AND %2 = :DE")
                           .arg(QString::fromLatin1(m.tabela), QString::fromLatin1(m.colunaDe), QString::fromLatin1(m.colunaPara)),
                       {{"PARA", para}, {"CATEGORIA", categoria}, {"DE", de}});
        };
        if (q.field(0).asInteger() > 0) {
            atualiza();
            return;
        }
        try {
            // A new row has its own key from the table's sequence.
            executaSql(QStringLiteral("INSERT INTO %1 (%4, SEQUENCIAL_CATEGORIA_ENTRADA, %2, %3) VALUES (%5.NEXTVAL, :CATEGORIA,"
                                      " :DE, :PARA)")
                           .arg(QString::fromLatin1(m.tabela), QString::fromLatin1(m.colunaDe), QString::fromLatin1(m.colunaPara),
                                QString::fromLatin1(m.colunaChave), QString::fromLatin1(m.sequencia)),
                       {{"PARA", para}, {"CATEGORIA", categoria}, {"DE", de}});
        } catch (const db::Error& e) {
            // Another workstation learnt the same code between the count and the insert (on a
            // server two imports run side by side): the row is there now, the save updates it.
            if (!e.message().startsWith(QLatin1String("ORA-00001"))) throw;
            // Oracle undoes only the insert that failed, so the transaction is still usable and
            // the update can follow at once.
            atualiza();
        }
    };
    // These four are static because their addresses serve as keys of the map that collects the
    // pairs; a copy would count as another table.
    static const Mapa cfop{"KORVA_MAT.DEPARA_NATUREZA_OPERACAO", "CODIGO_NATUREZA_OPERACAO_DE", "CODIGO_NATUREZA_OPERACAO_PARA",
                           "ID_DEPARA_NATUREZA_OPERACAO", "KORVA_MAT.SQ_DEPARA_NATUREZA_OPERACAO"};
    static const Mapa icms{"KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA", "CODIGO_ST_DE", "CODIGO_ST_PARA", "ID_DEPARA_ST",
                           "KORVA_MAT.SQ_DEPARA_SITUACAO_TRIBUTARIA"};
    static const Mapa ipi{"KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI", "CODIGO_SITUACAO_IPI_DE", "CODIGO_SITUACAO_IPI_PARA",
                          "ID_DEPARA_ST_IPI", "KORVA_MAT.SQ_DEPARA_ST_IPI"};
    static const Mapa piscofins{"KORVA_MAT.DEPARA_ST_PIS_COFINS", "CODIGO_ST_PIS_COFINS_DE", "CODIGO_ST_PIS_COFINS_PARA",
                                "ID_DEPARA_ST_PIS_COFINS", "KORVA_MAT.SQ_DEPARA_ST_PIS_COFINS"};
    // Each material and unit, and each supplier code of a table, is written once, with the
    // value of its last row: the outcome of writing them row after row.
    std::map<std::pair<QString, QString>, QVariant> fatores;   // (material, unit) -> factor
    std::map<const Mapa*, std::map<QString, QString>> mapas;    // table -> DE -> PARA
    // Holds the pairs of material and unit that had no conversion when the walk met them. At the
    // end, membership here decides between an insert and an update of the factor.
    std::set<std::pair<QString, QString>> novas;               // conversions the save records
    // The rows' materials' conversions, read before the walk (which writes none of them).
    const LidasPorMaterial conversoes(QStringLiteral("SELECT CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO FROM KORVA_MAT.CONVERSAO_UNIDADE"
                                                     " WHERE CODIGO_MATERIAL BETWEEN :1 AND :2"),
                                      {}, materiaisDasLinhas(m_RxMemoryData, "ProdutoPara"));
    GradeCongelada congelada(m_RxMemoryData);
    // Answers from the early reading when the material was part of it, and asks the database only
    // for codes that could not be read as numbers.
    const auto existeConversao = [&](const QString& material, const QString& unidade) {
        if (const std::vector<QVariantMap>* lida = conversoes.lida(material))
            return std::any_of(lida->begin(), lida->end(), [&unidade](const QVariantMap& l) {
                return l.value(QStringLiteral("UNIDADE_MEDIDA_CONVERSAO")).toString() == unidade;
            });
        db::Query& q = consulta(QStringLiteral("SELECT 1 FROM KORVA_MAT.CONVERSAO_UNIDADE WHERE CODIGO_MATERIAL = :MATERIAL"
                                               " AND UNIDADE_MEDIDA_CONVERSAO = :UNIDADE"));
        q.paramByName(QStringLiteral("MATERIAL")).setAsString(material);
        q.paramByName(QStringLiteral("UNIDADE")).setAsString(unidade);
        q.open();
        return !q.isEmpty();
    };
    for (m_RxMemoryData.first(); !m_RxMemoryData.eof(); m_RxMemoryData.next()) {
        // The document's unit as written when the save learns conversions, else upper-cased.
        const QString unidade = Geracao.aprendeConversao ? txt(m_RxMemoryData, "UnidadeMedida") : txt(m_RxMemoryData, "UnidadeMedida").toUpper();
        // In this mode an unknown unit does not stop the save; it is marked as new. A null factor
        // does not replace one from an earlier row, so the last filled factor wins. A new pair
        // whose rows all lack a factor never enters fatores and is not written.
        if (!unidade.isEmpty() && Geracao.aprendeConversao) {
            // Learnt as given: a row without factor records no conversion.
            const auto chave = std::make_pair(txt(m_RxMemoryData, "ProdutoPara"), unidade);
            if (!fatores.count(chave) && !novas.count(chave) && !existeConversao(chave.first, unidade))
                novas.insert(chave);
            if (!f(m_RxMemoryData, "FatorConversao").isNull())
                fatores[chave] = f(m_RxMemoryData, "FatorConversao").value();
        } else if (!unidade.isEmpty()) {
            // Here the unit must already be registered for the material, and an unknown one stops
            // the save. A pair already in fatores has passed the test on an earlier row, so it is
            // not looked up again.
            const auto chave = std::make_pair(txt(m_RxMemoryData, "ProdutoPara"), unidade);
            if (!fatores.count(chave)) {
                if (!existeConversao(chave.first, unidade))
                    throw db::Error(QStringLiteral("Atenção! Para a conversão de unidade automática é necessário cadastrar o tipo de "
                                                   "unidade ")
                                    + unidade + QStringLiteral(" ou informar manualmente um tipo de unidade já cadastrado."));
            }
            fatores[chave] = f(m_RxMemoryData, "FatorConversao").value();
        }
        // Grouped rows may lack target codes, so storing them would overwrite a good mapping with
        // a blank one.
        if (agrupado(m_RxMemoryData))
            continue;
        mapas[&cfop][txt(m_RxMemoryData, "CfopDe")] = txt(m_RxMemoryData, "CfopPara");
        const QString icmsDe = txt(m_RxMemoryData, "IcmsDe");
        // A row without an ICMS code is learnt under "000", and below one without an IPI code
        // under "049", so the missing code has a key of its own to be found by. IPI codes are
        // padded on both sides: "49" and "049" are one entry.
        mapas[&icms][icmsDe.isEmpty() ? QStringLiteral("000") : icmsDe] = txt(m_RxMemoryData, "IcmsPara");
        const QString ipiDe = txt(m_RxMemoryData, "IpiDe");
        mapas[&ipi][ipiDe.isEmpty() ? QStringLiteral("049") : pad3(ipiDe)] = pad3(txt(m_RxMemoryData, "IpiPara"));
        if (!txt(m_RxMemoryData, "CofinsDe").isEmpty())
            mapas[&piscofins][txt(m_RxMemoryData, "CofinsDe")] = txt(m_RxMemoryData, "CofinsPara");
        // PIS keeps its own mapping when the document's PIS code differs from COFINS's.
        const QString pisDe = txt(m_RxMemoryData, "PisDe");
        // PIS and COFINS share one table. When both source codes are "50", the COFINS target alone
        // is stored; with PIS "70" and COFINS "50" there are two entries. An empty PIS target is
        // skipped, as verificaGrade does not demand it.
        if (!pisDe.isEmpty() && pisDe != txt(m_RxMemoryData, "CofinsDe") && !txt(m_RxMemoryData, "PisPara").isEmpty())
            mapas[&piscofins][pisDe] = txt(m_RxMemoryData, "PisPara");
    }
    // The purchase units keep the factor typed here; the stock unit's is always 1. Nothing of
    // the save reads them back: on a server they travel with its next statement.
    std::unique_ptr<db::Statement> insereFator, atualizaFator;
    for (const auto& [chave, fator] : fatores) {
        // A row may leave the factor blank; the conversion already stored then keeps its value.
        if (db::isNull(fator))
            continue;
        // The reference picks one of two statements, each prepared the first time it is needed and
        // then reused. Both name the same three parameters, so the binding below serves either.
        std::unique_ptr<db::Statement>& st = novas.count(chave) ? insereFator : atualizaFator;
        if (!st)
            st = xml_import::conexao().prepare(novas.count(chave)
                                       ? QStringLiteral("INSERT INTO KORVA_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO,"
                                                        " FATOR_CONVERSAO, UNIDADE_DEFAULT) VALUES (:MATERIAL, :UNIDADE, :FATOR, 0)")
                                       : QStringLiteral("UPDATE KORVA_MAT.CONVERSAO_UNIDADE SET FATOR_CONVERSAO = :FATOR"
                                                        " WHERE CODIGO_MATERIAL = :MATERIAL AND UNIDADE_MEDIDA_CONVERSAO = :UNIDADE"));
        st->bind(QStringLiteral("FATOR"), fator);
        st->bind(QStringLiteral("MATERIAL"), chave.first);
        st->bind(QStringLiteral("UNIDADE"), chave.second);
        st->executeQueued();
        st->reset();
    }
    for (const auto& [mapa, pares] : mapas)
        for (const auto& [de, para] : pares)
            grava(*mapa, de, para);
}

namespace {

// A whole number is written without decimals, and one with a fraction keeps the field's own text,
// so 4203.5 is not cut to 4203. Null stays null and leaves the commitment empty.
QVariant codigoEmpenho(db::Field& f)
{
    if (f.isNull())
        return {};
    const double v = f.asFloat();
    if (v == std::floor(v))
        return QString::number(qlonglong(v));
    return f.asString();
}

} // namespace

// Writes one cost row per line of the distribution. It must follow agrupaItens, which sets the
// fallback warehouse, and the purchase order split, which may run only after the merge. An empty
// cost object is written as null, not as code 0.
void NucleoDePara::gravaDistribuicao(double nota)
{
    // Without this, a product filter left by the window would leave part of the distributed cost
    // unwritten.
    m_RxMDistribuicaoCusto.setFiltered(false);
    for (m_RxMDistribuicaoCusto.first(); !m_RxMDistribuicaoCusto.eof(); m_RxMDistribuicaoCusto.next()) {
        const double almox = num(m_RxMDistribuicaoCusto, "CodigoAlmoxarifado");
        const QString objeto = txt(m_RxMDistribuicaoCusto, "CodigoObjetoCusto");
        executaSql(QStringLiteral("BEGIN INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, CODIGO_MATERIAL,"
                               " CODIGO_ALMOXARIFADO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)"
                               " VALUES (KORVA_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA.NEXTVAL, :MATERIAL, :ALMOX, :NOTA, :OBJETO,"
                               " :EMPENHO, :VALOR); END;"),
                {{"MATERIAL", num(m_RxMDistribuicaoCusto, "ProdutoPara")},
                 {"ALMOX", almox != 0 ? almox : m_ultimoAlmoxarifado},
                 {"NOTA", nota},
                 {"OBJETO", objeto.isEmpty() ? QVariant() : QVariant(TextoParaValor(objeto, 0))},
                 // The commitment code as its text ("4203"), not the grid's number ("4203.0"); an
                 // order's own where the split keeps it.
                 {"EMPENHO", !f(m_RxMDistribuicaoCusto, "CodigoEmpenho").isNull()
                                 ? QVariant(txt(m_RxMDistribuicaoCusto, "CodigoEmpenho"))
                                 : codigoEmpenho(f(m_RxMDistribuicaoCusto, "CodigoContaContabil"))},
                 {"VALOR", num(m_RxMDistribuicaoCusto, "Valor")}});
    }
}

// Links the invoice to the purchase orders listed in the memo. Each line must equal year, slash
// and number as the database joins them, such as "2024/15"; a line that matches no order is passed
// over without an error. The lines travel through the helper table under one key, which keeps the
// statement the same for any number of orders.
void NucleoDePara::gravaOrdensEntregues(double nota)
{
    const QStringList linhas = linhasOrdemCompra();
    if (linhas.isEmpty())
        return;
    const int chave = chaveClausula(0);
    // Values left under this key by an earlier use would bring foreign orders into the result, so
    // the key is emptied before it is filled.
    LimpaClausulaIn(chave);
    for (const QString& l : linhas)
        InsereClausulaIn(chave, l);
    db::Query q(QStringLiteral("SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA FROM KORVA_MAT.ORDEM_COMPRA"
                               " WHERE ANO_ORDEM_COMPRA || '/' || NUMERO_ORDEM_COMPRA IN"
                               " (SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = :CHAVE)"));
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    q.open();
    // Each order: recorded as delivered, then its received quantities updated when the
    // entry date is before the closing start date of the settings (or there is none).
    QDate inicio;
    {
        // MAX returns a row even from an empty table, with null in it. The date then stays
        // invalid, which below means that no limit applies.
        db::Query config(QStringLiteral("SELECT MAX(INICIO_BAIXA_OC_FECHAMENTO) FROM KORVA.CONFIG_KORVA"));
        config.open();
        if (!config.isEmpty() && !config.field(0).isNull())
            inicio = config.field(0).asDateTime().date();
    }
    const QDate entrada = ctl->edt_Data->date();
    for (q.first(); !q.eof(); q.next()) {
        executaSql(QStringLiteral("INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA,"
                                  " NUMERO_ORDEM_COMPRA) VALUES (:NOTA, :ANO, :NUMERO)"),
                   {{"NOTA", nota}, {"ANO", q.field(0).value()}, {"NUMERO", q.field(1).value()}});
        // The limit is strict: with a start date of 1 March, an entry of 28 February updates the
        // order and one of 1 March does not. The procedure receives only the invoice, so the
        // delivered order must be inserted before the call.
        if (!inicio.isValid() || entrada < inicio)
            executaSql(QStringLiteral("BEGIN KORVA_MAT.PKG_NOTA_ENTRADA.ATUALIZAORDEMCOMPRA(:NOTA); END;"), {{"NOTA", nota}});
    }
    LimpaClausulaIn(chave);
}

// Writes one payable title per row, each followed by its cost and, where marked, its approval. A
// title may name its own supplier, so existence and active status are checked again here and not
// taken from the invoice's supplier. A failure at a later title also undoes the ones before it, as
// all belong to the same save.
void NucleoDePara::gravaTitulos(double nota)
{
    db::Query cobranca(QStringLiteral("SELECT CODIGO_EMPRESA_LOCAL FROM KORVA_FIN.PARAMETRO_LOCAL_COBRANCA"
                                      " WHERE USUARIO = :USUARIO AND CODIGO_EMPRESA = :EMPRESA"));
    cobranca.paramByName(QStringLiteral("USUARIO")).setAsString(UsuarioAtual().trimmed());
    cobranca.paramByName(QStringLiteral("EMPRESA")).setAsFloat(CodigoEmpresa);
    cobranca.open();
    // The user's own local company, else (where the window has that rule) the company's default
    // for payable titles, else the company.
    double empresaLocal = CodigoEmpresa;
    if (!cobranca.isEmpty()) {
        empresaLocal = cobranca.field(0).asFloat();
    } else if (Geracao.empresaLocalPadraoNosTitulos) {
        db::Query padrao(QStringLiteral("SELECT CODIGO_EMPRESA_LOCAL_TIT_PAGAR FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"));
        padrao.paramByName(QStringLiteral("EMPRESA")).setAsFloat(CodigoEmpresa);
        padrao.open();
        if (!padrao.isEmpty() && !padrao.field(0).isNull())
            empresaLocal = padrao.field(0).asFloat();
    }
    // Numbered in due-date order.
    m_RxMTitulos.setIndexFieldNames(QStringLiteral("DataVencimento"));
    db::Query especie(QStringLiteral("SELECT SEQUENCIAL_ESPECIE_DEFAULT FROM KORVA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :E"));
    especie.paramByName(QStringLiteral("E")).setAsFloat(CodigoEmpresa);
    especie.open();
    const QVariant especieTitulo = especie.isEmpty() ? QVariant() : especie.field(0).value();
    int i = 0;
    for (m_RxMTitulos.first(); !m_RxMTitulos.eof(); m_RxMTitulos.next()) {
        // The counter forms the title number: invoice 1234 with two instalments gives 1234-1 and
        // 1234-2. As the rows are sorted by due date, the suffix follows the order of payment.
        ++i;
        const QVariant entidade = BuscaValor(QStringLiteral("KORVA_MAT.FORNECEDOR"), QStringLiteral("ID_ENTIDADE"),
                                             QStringLiteral("CODIGO_FORNECEDOR"), QString(), num(m_RxMTitulos, "Fornecedor"));
        if (db::isNull(entidade))
            throw db::Error(m_nNF + QStringLiteral(" - O fornecedor %1 do título %2 não está cadastrado.")
                                      .arg(txt(m_RxMTitulos, "Fornecedor"))
                                      .arg(i));
        if (!EntidadeAtiva(entidade.toDouble()))
            throw db::Error(textoAviso(Aviso::EntidadeInativa, m_nNF + QStringLiteral(" - Atenção! Esse Fornecedor encontra-se"
                                                                                     " inativado no Sistema. Verificar o Cadastro de Entidades! ")));
        const QDateTime vencimento = f(m_RxMTitulos, "DataVencimento").asDateTime();
        // A missing date is refused here with the title's number, which tells the user more than
        // an error from the insert would.
        if (!vencimento.isValid())
            throw db::Error(m_nNF + QStringLiteral(" - O título %1 não tem data de vencimento.").arg(i));
        // The key is drawn separately because three statements need it: the insert, the cost
        // procedure and the approval.
        const double titulo = ProximoSequencial(QStringLiteral("KORVA_FIN.SQ_TITULO_PAGAR"));
        // The insert selects from the invoice row to copy its CODIGO_INDICE, so the header must
        // already be written in this transaction; without it no title would be added. The value is
        // rounded to cents, half away from zero: 10.125 becomes 10.13.
        executaSql(QStringLiteral(
                    "BEGIN INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, DATA_EMISSAO,"
                    " DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, NUMERO_TITULO, MULTA, MORA_DIARIA, DESCONTO, VALOR_PAGO,"
                    " SEQUENCIAL_ESPECIE_TITULO, ORIGEM, ABATIMENTO, DESPESAS, CODIGO_EMPRESA, CODIGO_INDICE, NUMERO_TITULO_BANCO,"
                    " DESCONTO_DIARIO, SEQUENCIAL_NOTA_ENTRADA, JUROS_MULTA, JUROS_MORA, CODIGO_EMPRESA_LOCAL)"
                    " SELECT :TITULO, :FORNECEDOR, :EMISSAO, :VENCIMENTO, :VENCIMENTO, :VALOR, :NUMERO, 0, 0, 0, 0, :ESPECIE, 'M', 0,"
                    " 0, :EMPRESA, N.CODIGO_INDICE, '.', 0, :NOTA, 0, 0, :LOCAL FROM KORVA_MAT.NOTA_ENTRADA N"
                    " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA; END;"),
                {{"TITULO", titulo},
                 {"FORNECEDOR", num(m_RxMTitulos, "Fornecedor")},
                 {"EMISSAO", QDateTime(ctl->edt_Data->date(), QTime())},
                 {"VENCIMENTO", QDateTime(vencimento.date(), QTime())},
                 {"VALOR", text::roundHalfAwayFromZero(num(m_RxMTitulos, "Valor"), 2)},
                 {"NUMERO", m_NumeroNota + u'-' + QString::number(i)},
                 {"ESPECIE", especieTitulo},
                 {"EMPRESA", CodigoEmpresa},
                 {"NOTA", nota},
                 {"LOCAL", empresaLocal}});
        QString bloco = QStringLiteral("BEGIN KORVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:NOTA, :TITULO);");
        // Approval is added to the same block, so a title is costed and approved in one call.
        // Replication mode is switched on only around the update, and the NVL test lets a title
        // with a null status be approved while one already approved is not written again.
        if (f(m_RxMTitulos, "Aprovado").asInteger() == 1)
            bloco += QStringLiteral(" KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;"
                                    " UPDATE KORVA_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A'"
                                    " WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO AND NVL(SITUACAO_APROVACAO, ' ') <> 'A';"
                                    " KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;");
        executaSql(bloco + QStringLiteral(" END;"), {{"NOTA", nota}, {"TITULO", titulo}});
    }
}

// Blank lines are dropped and the others trimmed, so stray spaces or line ends do not break the
// exact comparison with the order's year and number.
QStringList NucleoDePara::linhasOrdemCompra() const
{
    QStringList linhas;
    for (const QString& l : ctl->Memo_OrdemCompra->toPlainText().split(u'\n'))
        if (!l.trimmed().isEmpty())
            linhas << l.trimmed();
    return linhas;
}

// Runs the whole save and returns the key and number of the invoice. The order is part of the
// design: checks first, then the header whose key the rest needs, then the merge on which items,
// taxes and distribution depend. Any throw leaves the block before the commit, and a transaction
// opened here is then undone.
NucleoDePara::ResultadoImportacao NucleoDePara::Grava()
{
    verificaDatasCategoria();
    db::Database& db = banco();
    ResultadoImportacao r;
    try {
        // A transaction someone else opened stays theirs: the save joins it and neither commits
        // nor rolls it back. Whatever it started is undone before the handlers below run.
        db::TransactionIfNone tx(db);
        // A cell still being edited is not in the dataset yet; posting it lets the checks and sums
        // see what the user typed last.
        if (m_RxMemoryData.isEditing())
            m_RxMemoryData.post();
        if (m_RxMDistribuicaoCusto.isEditing())
            m_RxMDistribuicaoCusto.post();
        verificaGrade();
        // The order split runs at one of two points. Here it works on the original rows and is
        // covered by the distribution check that follows; with rateioPorItemAgrupado it waits for
        // agrupaItens and works on the merged items.
        if (!Geracao.rateioPorItemAgrupado)
            geraRateioOrdemCompra();
        geraRateioMultiCte();
        copiaDistribuicao();
        verificaDistribuicao();
        verificaTitulos();
        const double cliente = verificaEntidade();
        const double nota = gravaCabecalho(cliente);
        gravaVinculosFornecedor();
        agrupaItens();
        // Each merged item splits its summed value over the orders once.
        if (Geracao.rateioPorItemAgrupado)
            geraRateioOrdemCompra(m_RxMemoryDataAux);
        gravaConversoesEMapeamentos();
        gravaItens(nota);
        gravaTributacao(nota);
        gravaDistribuicao(nota);
        gravaOrdensEntregues(nota);
        gravaTitulos(nota);
        gravaDocumentosReferenciados(nota);
        if (Geracao.qtdeCaixasTransferencia)
            executaSql(QStringLiteral("BEGIN KORVA_PCP.PKG_ORDEM_TRANSFERENCIA.ATUALIZA_QTDE_CX_NOTA_ENTRADA(:P_SEQUENCIAL_NOTA_ENTRADA); END;"),
                       {{"P_SEQUENCIAL_NOTA_ENTRADA", nota}});
        gravaXMLNotaEntrada(nota);
        ImportadoComInconsistencias() = false;
        nota_entrada::IniciaImportacaoAutomatica();
        tx.commit();
        // Filled only once the commit has passed, so a result that carries a key stands for a
        // saved invoice, unless an outer transaction still has to commit.
        r.sequencial = nota;
    } catch (const db::Abort&) {
        // A check that has told the user already: undone, and nothing more said.
        throw;
    } catch (...) {
        // Every other failure, from the database or not, leaves as one db::Error with the text of
        // mensagemFalhaGravacao, so the caller has a single type to handle.
        throw db::Error(mensagemFalhaGravacao(ui::exceptionMessage(std::current_exception())));
    }
    r.numero = m_NumeroNota;
    return r;
}

TF_Nota_Entrada_Detalhe_Novo* NucleoDePara::editorNotas() const
{
    // The editor of the list (or of an unseen import's invoice without a list), built once
    // it is needed.
    if (DestinoNotaImportada* destino = nota_entrada::DestinoDaImportacao())
        if (TF_Nota_Entrada_Detalhe_Novo* e = destino->EditorNotas())
            return e;
    // The global editor is the last resort and may be null when none has been built, so callers
    // need to test the result.
    return F_Nota_Entrada_Detalhe_Novo;
}

void NucleoDePara::abreNotaNaLista(double sequencial) { abreNotaNaLista(sequencial, CodigoEmpresa); }

// Narrows the list's query to the one invoice and makes that query the editor's main table, so the
// editor works on the new invoice even if the list's own filters would hide it. Without a list or
// an editor it does nothing.
void NucleoDePara::abreNotaNaLista(double sequencial, double empresa)
{
    DestinoNotaImportada* lista = nota_entrada::DestinoDaImportacao();
    TF_Nota_Entrada_Detalhe_Novo* editor = editorNotas();
    if (!lista || !editor)
        return;
    db::Query& q = lista->Q_Nota_Entrada();
    q.close();
    q.paramByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).setAsInteger(1);
    // Every status admitted: the new invoice shows whatever its status and date.
    for (const auto& [nome, valor] : nota_entrada::ParametrosSituacao({}, true))
        q.paramByName(nome).setAsString(valor);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencial);
    // A list never shown has not given its search values yet: none of them filters here.
    if (db::Param* p = q.params().findParam(QStringLiteral("CHAVE")); p && !p->bound())
        p->setAsFloat(0);
    // Only dates never bound are filled, with today, so that the query can open. Those a visible
    // list has already set keep their values.
    for (const char* data : {"DATA_INICIAL", "DATA_FINAL"})
        if (db::Param* p = q.params().findParam(QString::fromLatin1(data)); p && !p->bound())
            p->setAsDateTime(QDateTime(QDate::currentDate(), QTime()));
    q.open();
    nota_entrada::JanelaDoEditor(editor)->setMainTable(&q);
}

// Opens the saved invoice in the editor and closes it there. The save is already done, so a failed
// close does not throw: it raises the inconsistency flag and keeps the reason for the message in
// B_GravaClick. Errors from opening the list are not caught here and go up to that method.
void NucleoDePara::EntregaAoEditor(const ResultadoImportacao& r)
{
    DestinoNotaImportada* lista = nota_entrada::DestinoDaImportacao();
    TF_Nota_Entrada_Detalhe_Novo* editor = editorNotas();
    if (!lista || !editor)
        return;
    // Hides the progress panel on each way out, a throw from opening the list included; otherwise
    // it could stay on top of the window.
    struct Painel {
        ui::Panel* p;
        ~Painel() { p->setVisible(false); }
    } painel{ctl->pnlGerandoNota};
    if (!Unseen()) {
        ctl->pnlGerandoNota->move(Cliente()->width() / 2 - ctl->pnlGerandoNota->width() / 2,
                             Cliente()->height() / 2 - ctl->pnlGerandoNota->height() / 2);
        ctl->pnlGerandoNota->setVisible(true);
        // Painted at once, because the work that follows keeps the event loop busy and the panel
        // would otherwise appear only when it is no longer needed.
        ctl->pnlGerandoNota->repaint();
    }
    nota_entrada::DefineNotaImportada(*editor, r.sequencial);
    abreNotaNaLista(r.sequencial);
    if (!Unseen())
        ctl->pnlGerandoNota->repaint();
    // The close is one unit of work: its steps commit each (tax rows, unit costs, status),
    // but the close ends whole or leaves the invoice as the save left it, open. In the
    // unseen import the unit joins the import's own, which the save joined too.
    try {
        db::UnitOfWork fechamento(banco());
        FechaNotaImportada(*editor);
        fechamento.commit();
    } catch (const db::Abort&) {
        // A check of the close that has told its message already (in its box): nothing to add.
        ImportadoComInconsistencias() = true;
        // The reason is emptied so that the closing message does not repeat what the user has
        // read, nor show one left from an earlier document.
        m_motivoInconsistencia.clear();
    } catch (...) {
        ImportadoComInconsistencias() = true;
        m_motivoInconsistencia = ui::exceptionMessage(std::current_exception());
    }
}

// Saves, hands the invoice to the editor, reports and closes the window. An error from Grava
// passes straight out, so the window stays open for correction. After it the invoice exists, and
// errors are wrapped in a text that says so; otherwise the user might import the same document
// again.
void NucleoDePara::B_GravaClick()
{
    ExecutaOnExit();
    const ResultadoImportacao r = Grava();
    // From here the invoice is committed: a failure is reported as one after the save.
    try {
        QElapsedTimer relogio;
        relogio.start();
        EntregaAoEditor(r);
        // Nanoseconds to milliseconds: 2,500,000 gives 2.5.
        m_MsEntrega = double(relogio.nsecsElapsed()) / 1e6;
        // A visible window tells the outcome in a dialog. An unseen import shows nothing: in a
        // multi CT-e batch a failed close is thrown so that the batch notices, and in the other
        // unseen cases the raised flag is the only sign.
        if (!Unseen()) {
            if (ImportadoComInconsistencias())
                ui::dialogs().warning(QStringLiteral("Documento ") + m_NumeroNota + QStringLiteral(" - Importado com inconsistências! ")
                                          + mensagemFechamentoNaoGravado(r.sequencial),
                                      QStringLiteral("Atenção"));
            else
                ui::dialogs().information(QStringLiteral("Documento ") + m_NumeroNota + QStringLiteral(" - Dados Importados com sucesso."),
                                          QStringLiteral("Informação"));
        } else if (nota_entrada::ImportacaoMultiCTeEmLote() && ImportadoComInconsistencias()) {
            throw db::Error(QStringLiteral("Multi CTe importado com inconsistências"));
        }
        // The list's record is opened in the editor only when a user is at work and the list
        // exists; automatic imports end without it.
        if (F_Nota_Entrada_Novo && !m_ModoAutomatico)
            nota_entrada::JanelaDoEditor(editorNotas())->AlteraRegistro(F_Nota_Entrada_Novo->Q_Nota_Entrada());
    } catch (const db::Abort&) {
        throw;
    } catch (...) {
        throw db::Error(mensagemAposGravacao(r.sequencial, ui::exceptionMessage(std::current_exception())));
    }
    // Set only when the hand-over has not thrown, and before the window closes, so that whoever
    // opened it can read the result afterwards.
    m_Resultado = r;
    closeForm();
}
