/*
 * Links an expense invoice to one open instalment of a supplier's contract, through controls bound
 * to the invoice header. The choice runs from supplier to contract to instalment, and a step stops
 * with a warning while the one before it is empty. A search button writes the chosen key into the
 * header and calls the exit handler of its edit, which completes the row from the database, so
 * picking and typing end in the same code. The contract and instalment exits ignore a row that is
 * not in edit state, so the buttons must put it there first. An instalment linked to another
 * invoice is left out, while this invoice's own stays selectable.
 */
#include "incoming_invoice/titulos/NotaEntradaContrato.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"

#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"

#include <QBoxLayout>
#include <QGridLayout>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Dataset;

namespace {

// The open instalments of a contract that no other invoice pays (korva_fin.titulo_pagar T of
// contract :CONTRATO; :NOTA is the invoice being edited).
const char* const parcelasLivres =
    " FROM korva_fin.titulo_pagar T"
    " WHERE T.ID_CONTRATO = :CONTRATO AND T.DATA_BAIXA IS NULL"
    "   AND NOT EXISTS (SELECT 1 FROM korva_mat.nota_entrada N WHERE N.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
    "                   AND N.SEQUENCIAL_NOTA_ENTRADA <> :NOTA)";

// What is still to pay on contract C: its open instalments that no other invoice pays.
const char* const pendenteContrato =
    "(SELECT NVL(SUM(T.VALOR), 0) FROM korva_fin.titulo_pagar T"
    "  WHERE T.ID_CONTRATO = C.ID_CONTRATO AND T.DATA_BAIXA IS NULL"
    "    AND NOT EXISTS (SELECT 1 FROM korva_mat.nota_entrada N WHERE N.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
    "                    AND N.SEQUENCIAL_NOTA_ENTRADA <> :NOTA))";

// A column the dataset lacks gives an invalid QVariant, which the callers treat like an empty
// field.
QVariant valorDe(Dataset& h, const char* coluna)
{
    const db::Field* f = h.findField(QString::fromLatin1(coluna));
    return f ? f->value() : QVariant();
}

// Silently skips a column the dataset lacks. The row must already be in edit state.
void defineEm(Dataset& h, const char* coluna, const QVariant& v)
{
    if (db::Field* f = h.findField(QString::fromLatin1(coluna)))
        f->setValue(v);
}

// Text made of spaces alone also counts as no value.
bool semValor(const QVariant& v) { return db::isBlank(v) || v.toString().trimmed().isEmpty(); }

// A supplier code of 0 counts as missing, just like a null.
bool fornecedorInformado(Dataset& h)
{
    const QVariant f = valorDe(h, "CODIGO_FORNECEDOR");
    return !db::isBlank(f) && f.toDouble() != 0;
}

// The exits change the row only while the invoice is open or has divergences.
bool situacaoEditavel(Dataset& h)
{
    const QString s = valorDe(h, "SITUACAO").toString().trimmed();
    return s == QLatin1String("A") || s == QLatin1String("D");
}

// The instalment's number, value and due date go too, since they belong to the contract.
// SEQUENCIAL_TITULO_PAGAR is not in the list; edtContratoExit empties it itself when the contract
// is cleared.
void limpaContrato(Dataset& h)
{
    for (const char* c : {"ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA"})
        defineEm(h, c, QVariant());
}

// Keeps the contract, so that another of its instalments can be chosen.
void limpaParcela(Dataset& h)
{
    for (const char* c : {"SEQUENCIAL_TITULO_PAGAR", "NUMERO_TITULO", "VALOR_TITULO"})
        defineEm(h, c, QVariant());
}

// A search button can be pressed while the row is only being viewed. This has to run before the
// values are written and before an exit handler is called, or that handler would return at once.
void emEdicaoNoCabecalho(Dataset& h)
{
    if (!h.isEditing())
        h.edit();
}

} // namespace

// Only refers to the widgets. They are created with the group box as their parent, so nothing is
// deleted here.
struct AbaContratoDespesa::Controles {
    ui::DBEdit* edtContrato = nullptr;
    ui::SpeedButton* btnContrato = nullptr;
    ui::DBText* txtDescricaoContrato = nullptr;
    ui::DBEdit* edtParcela = nullptr;
    ui::SpeedButton* btnParcela = nullptr;
    ui::DBDateEdit* edtDataVencimento = nullptr;
    ui::DBText* txtValorTitulo = nullptr;
};

void AbaContratoDespesa::Registra() { RegistraAbaUmaVez<AbaContratoDespesa>(); }

AbaContratoDespesa* AbaContratoDespesa::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e)
{
    return AbasPorEditor<AbaContratoDespesa>::Do(e);
}

AbaContratoDespesa::AbaContratoDespesa(TF_Nota_Entrada_Detalhe_Novo& e) : m_e(e), d(std::make_unique<Controles>())
{
    AbasPorEditor<AbaContratoDespesa>::Entra(e, this);
    ui::GroupBox* g = e.component<platform::ui::GroupBox>("grbContratoDespesas");
    g->setTitle(QStringLiteral("Contrato Despesas"));
    auto* grade = new QGridLayout;
    // The group box must already have a box layout, as the static_cast does not check it. The grid
    // is created without a parent and addLayout hands it to that layout.
    static_cast<QBoxLayout*>(g->layout())->addLayout(grade);
    db::DataSource* ds = e.DS_Nota_Entrada();
    // Both helpers bind a control to the header's data source, so the handlers below write to
    // fields and do not touch the controls' text.
    const auto edit = [&](const char* nome, const char* campo, int largura) {
        auto* w = new ui::DBEdit(g, QString::fromLatin1(nome));
        w->setDataSource(ds);
        w->setDataField(QString::fromLatin1(campo));
        w->setFixedWidth(largura);
        return w;
    };
    const auto texto = [&](const char* nome, const char* campo) {
        auto* t = new ui::DBText(g, QString::fromLatin1(nome));
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(campo));
        return t;
    };
    grade->addWidget(new ui::Label(g, QStringLiteral("lbContrato"), QStringLiteral("Contrato")), 0, 0);
    d->edtContrato = edit("edtContrato", "ID_CONTRATO", 70);
    d->btnContrato = new ui::SpeedButton(g, QStringLiteral("btnContrato"), QStringLiteral("..."));
    d->txtDescricaoContrato = texto("txtDescricaoContrato", "DESCRICAO_CONTRATO");
    grade->addWidget(d->edtContrato, 0, 1);
    grade->addWidget(d->btnContrato, 0, 2);
    grade->addWidget(d->txtDescricaoContrato, 0, 3);
    grade->addWidget(new ui::Label(g, QStringLiteral("lbParcela"), QStringLiteral("Parcela")), 1, 0);
    // This edit shows the title's number, but the link itself is SEQUENCIAL_TITULO_PAGAR, a column
    // that has no control in the group.
    d->edtParcela = edit("edtParcela", "NUMERO_TITULO", 90);
    d->btnParcela = new ui::SpeedButton(g, QStringLiteral("btnParcela"), QStringLiteral("..."));
    grade->addWidget(d->edtParcela, 1, 1);
    grade->addWidget(d->btnParcela, 1, 2);
    grade->addWidget(new ui::Label(g, QStringLiteral("lbVencimentoParcela"), QStringLiteral("Vencimento")), 2, 0);
    d->edtDataVencimento = new ui::DBDateEdit(g, QStringLiteral("edtDataVencimento"));
    d->edtDataVencimento->setDataSource(ds);
    d->edtDataVencimento->setDataField(QStringLiteral("VENCIMENTO_PARCELA"));
    grade->addWidget(d->edtDataVencimento, 2, 1);
    grade->addWidget(new ui::Label(g, QStringLiteral("lbValorParcela"), QStringLiteral("Valor")), 3, 0);
    d->txtValorTitulo = texto("txtValorTitulo", "VALOR_TITULO");
    grade->addWidget(d->txtValorTitulo, 3, 1, 1, 3);
    grade->setColumnStretch(3, 1);

    d->edtContrato->setSearchButton(d->btnContrato);
    d->edtParcela->setSearchButton(d->btnParcela);
    AoClicar(d->btnContrato, g, [this] { btnContratoClick(); });
    AoClicar(d->btnParcela, g, [this] { btnParcelaClick(); });
    d->edtContrato->OnExit = [this] { edtContratoExit(); };
    d->edtParcela->OnExit = [this] { edtParcelaExit(); };
    d->edtDataVencimento->OnExit = [this] { edtDataVencimentoExit(); };
}

AbaContratoDespesa::~AbaContratoDespesa() { AbasPorEditor<AbaContratoDespesa>::Sai(m_e); }

void AbaContratoDespesa::btnContratoClick()
{
    ui::focusControl(d->edtContrato);
    Dataset* h = m_e.Cabecalho();
    if (!h || !F_PesquisaGlobal)
        return;
    // Without a supplier the search has nothing to filter by, so a contract left in the row is
    // emptied as well. The code below counts on abort() not returning.
    if (!fornecedorInformado(*h)) {
        emEdicaoNoCabecalho(*h);
        limpaContrato(*h);
        ui::dialogs().warning(QStringLiteral("É necessário informar o fornecedor!"));
        db::abort();
    }
    // %1 occurs twice and arg() replaces both, so the amount shown and the > 0 test use the same
    // subquery. With open instalments of 100, 200 and 500, the 500 linked to another invoice, the
    // contract is listed with 300 pending. Were all three linked elsewhere, NVL would turn the
    // empty sum into 0 and the contract would drop out.
    F_PesquisaGlobal->Query().setSql(
        QStringLiteral("SELECT C.ID_CONTRATO \"Contrato\", C.DESCRICAO \"Descrição\", C.TIPO_CONTRATO \"Tipo\","
                       " TC.DESCRICAO \"Descrição Tipo\", TO_CHAR(%1, 'FM999G999G990D90') \"Valor Pendente\""
                       " FROM korva_fin.contrato C LEFT JOIN korva_fin.tipo_contrato TC ON TC.ID_TIPO_CONTRATO = C.TIPO_CONTRATO"
                       " WHERE C.CODIGO_FORNECEDOR = :FORNECEDOR AND %1 > 0 AND UPPER(C.DESCRICAO) LIKE :WordSearch"
                       " ORDER BY C.ID_CONTRATO")
            .arg(QString::fromLatin1(pendenteContrato)));
    F_PesquisaGlobal->Query().paramByName(QStringLiteral("FORNECEDOR")).setValue(valorDe(*h, "CODIGO_FORNECEDOR"));
    F_PesquisaGlobal->Query().paramByName(QStringLiteral("NOTA")).setValue(valorDe(*h, "SEQUENCIAL_NOTA_ENTRADA"));
    F_PesquisaGlobal->setResultField(1);
    F_PesquisaGlobal->setWordSearch(true);
    const QVariant contrato = F_PesquisaGlobal->Open();
    if (semValor(contrato))
        return;
    emEdicaoNoCabecalho(*h);
    defineEm(*h, "ID_CONTRATO", contrato);
    // Fills in the description as if the number had been typed; the row is in edit state by now,
    // so the handler gets past its first test.
    edtContratoExit();
}

void AbaContratoDespesa::edtContratoExit()
{
    Dataset* h = m_e.Cabecalho();
    // Passing through the edit of a row that is only being viewed must not change it.
    if (!h || !h->isEditing() || !situacaoEditavel(*h))
        return;
    const QVariant contrato = valorDe(*h, "ID_CONTRATO");
    // An emptied contract is accepted and removes the whole link, including the title key that
    // limpaContrato leaves alone.
    if (semValor(contrato)) {
        limpaContrato(*h);
        defineEm(*h, "SEQUENCIAL_TITULO_PAGAR", QVariant());
        return;
    }
    if (!fornecedorInformado(*h)) {
        limpaContrato(*h);
        ui::dialogs().warning(QStringLiteral("É necessário informar o fornecedor!"));
        db::abort();
    }
    // The values follow the placeholders in the text: :CONTRATO first, then the :NOTA inside the
    // subquery. When the contract has nothing pending, the description is emptied without a
    // message and ID_CONTRATO stays.
    const QVariant descricao = db::mainConnection().scalar(
        QStringLiteral("SELECT C.DESCRICAO FROM korva_fin.contrato C WHERE C.ID_CONTRATO = :CONTRATO AND %1 > 0")
            .arg(QString::fromLatin1(pendenteContrato)),
        {contrato, valorDe(*h, "SEQUENCIAL_NOTA_ENTRADA")});
    defineEm(*h, "DESCRICAO_CONTRATO", semValor(descricao) ? QVariant() : descricao);
    if (ui::canFocus(d->edtParcela))
        ui::focusControl(d->edtParcela);
}

void AbaContratoDespesa::btnParcelaClick()
{
    ui::focusControl(d->edtParcela);
    Dataset* h = m_e.Cabecalho();
    if (!h || !F_PesquisaGlobal)
        return;
    // The search lists the instalments of one contract, so it cannot start without one; only the
    // number is emptied before the abort.
    if (semValor(valorDe(*h, "ID_CONTRATO"))) {
        emEdicaoNoCabecalho(*h);
        defineEm(*h, "NUMERO_TITULO", QVariant());
        ui::dialogs().warning(QStringLiteral("É necessário informar o contrato antes de pesquisar a parcela!"));
        db::abort();
    }
    // In SQL a null is not LIKE any pattern, not even '%', so without NVL a title that has no
    // number would not be listed.
    F_PesquisaGlobal->Query().setSql(
        QStringLiteral("SELECT T.SEQUENCIAL_TITULO_PAGAR \"Sequencial\", T.NUMERO_TITULO \"Número Título\","
                       " T.DATA_VENCIMENTO \"Data Vencimento\", TO_CHAR(T.VALOR, 'FM999G999G990D90') \"Valor\"")
        + QString::fromLatin1(parcelasLivres)
        + QStringLiteral(" AND UPPER(NVL(T.NUMERO_TITULO, ' ')) LIKE :WordSearch ORDER BY T.DATA_VENCIMENTO DESC"));
    F_PesquisaGlobal->Query().paramByName(QStringLiteral("CONTRATO")).setValue(valorDe(*h, "ID_CONTRATO"));
    F_PesquisaGlobal->Query().paramByName(QStringLiteral("NOTA")).setValue(valorDe(*h, "SEQUENCIAL_NOTA_ENTRADA"));
    F_PesquisaGlobal->setResultField(1);
    F_PesquisaGlobal->setWordSearch(true);
    const QVariant titulo = F_PesquisaGlobal->Open();
    if (semValor(titulo))
        return;
    emEdicaoNoCabecalho(*h);
    defineEm(*h, "SEQUENCIAL_TITULO_PAGAR", titulo);
    // The search returns just the title's key, so its number is read separately. It must be in the
    // row before edtParcelaExit runs, because that handler takes an empty number as a removed
    // instalment.
    const QVariant numero = db::mainConnection().scalar(
        QStringLiteral("SELECT NUMERO_TITULO FROM korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :1"), {titulo});
    defineEm(*h, "NUMERO_TITULO", semValor(numero) ? QVariant() : numero);
    edtParcelaExit();
}

void AbaContratoDespesa::edtParcelaExit()
{
    Dataset* h = m_e.Cabecalho();
    if (!h || !h->isEditing() || !situacaoEditavel(*h))
        return;
    // The number is what the user can edit, so emptying it is the way to remove the instalment;
    // the key and value go with it.
    if (semValor(valorDe(*h, "NUMERO_TITULO"))) {
        limpaParcela(*h);
        return;
    }
    if (semValor(valorDe(*h, "ID_CONTRATO"))) {
        limpaParcela(*h);
        ui::dialogs().warning(QStringLiteral("É necessário informar o contrato!"));
        db::abort();
    }
    // The key names exactly one title, while nothing here keeps a number from occurring twice in a
    // contract. The number is therefore searched only when there is no key yet.
    const QVariant sequencial = valorDe(*h, "SEQUENCIAL_TITULO_PAGAR");
    QString sql = QStringLiteral("SELECT T.SEQUENCIAL_TITULO_PAGAR, T.DATA_VENCIMENTO, T.NUMERO_TITULO, T.VALOR")
                  + QString::fromLatin1(parcelasLivres);
    // Binding goes by position from 0, so this order must match the text: contract, invoice, then
    // the key or number appended last. A new condition in the SQL needs its value at the same
    // place here.
    std::vector<QVariant> parametros = {valorDe(*h, "ID_CONTRATO"), valorDe(*h, "SEQUENCIAL_NOTA_ENTRADA")};
    if (!semValor(sequencial)) {
        sql += QStringLiteral(" AND T.SEQUENCIAL_TITULO_PAGAR = :TITULO");
        parametros.push_back(sequencial);
    } else {
        sql += QStringLiteral(" AND T.NUMERO_TITULO = :NUMERO");
        parametros.push_back(valorDe(*h, "NUMERO_TITULO").toString().trimmed());
    }
    // Just the first row is read, so the order decides between equal numbers: if number 7 is on
    // titles due in March and in April, the March one is taken.
    sql += QStringLiteral(" ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO DESC");
    auto st = db::mainConnection().prepare(sql);
    for (size_t i = 0; i < parametros.size(); ++i)
        st->bind(int(i), parametros[i]);
    st->execute();
    // When no free title matches, the row keeps what it had and no message is shown.
    if (!st->next())
        return;
    // The four values come from one row, so key, due date, number and value describe the same
    // title even when only the number was typed.
    defineEm(*h, "SEQUENCIAL_TITULO_PAGAR", st->value(0));
    defineEm(*h, "VENCIMENTO_PARCELA", st->value(1));
    defineEm(*h, "NUMERO_TITULO", st->value(2));
    defineEm(*h, "VALOR_TITULO", st->value(3));
}

void AbaContratoDespesa::edtDataVencimentoExit()
{
    Dataset* h = m_e.Cabecalho();
    // Unlike the other exits this one does not ask for edit state, since it only compares dates
    // and writes nothing.
    if (!h || m_e.contrato_despesa() != 1)
        return;
    const QVariant vencimento = valorDe(*h, "VENCIMENTO_PARCELA");
    const QVariant entrada = valorDe(*h, "DATA_ENTRADA");
    // A missing date is not an error here, and equal dates pass. An entry on the 12th with an
    // instalment due on the 10th gets the error.
    if (db::isBlank(vencimento) || db::isBlank(entrada) || vencimento.toDateTime() >= entrada.toDateTime())
        return;
    ui::dialogs().error(QStringLiteral("Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da"
                                       " parcela do título do contrato!"));
    db::abort();
}
