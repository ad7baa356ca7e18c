/*
 * Edits one statement text of the bank open in the bank editor and ties it to a credit and a debit
 * history code. The controls are bound to the bank editor's DS_Extrato, so the window keeps no
 * copy of the row; handlers placed on Q_Extrato fill in new rows and refuse rows without a text. A
 * history code is typed or picked in the global search, and both ways end in HistoricoExit, which
 * checks it against the database and writes its description into the row. The two sides share this
 * code through the Lado constants, chosen by a bool that is true for credit.
 */
#include "boletos/U_Banco_Detalhe_Extrato_Bancario.h"

#include "boletos/U_Banco.h"
#include "boletos/U_Banco_Detalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/U_KORVA.h"

#include <QFormLayout>
#include <QHBoxLayout>

using namespace platform;
namespace ui = platform::ui;

// The constructor does not set this pointer; the destructor clears it when it names the window
// being destroyed.
TF_Banco_Detalhe_Extrato_Bancario* F_Banco_Detalhe_Extrato_Bancario = nullptr;

namespace {
// What differs between the two sides, so that one search and one exit check serve both. tipo and
// recusa belong together: recusa is shown when no movement kind with that tipo is found for the
// code.
struct Lado {
    const char* codigo;      // the code column
    const char* descricao;   // its description column
    const char* tipo;        // the movement kind's tipo
    // Holds accented text, so it is read with fromUtf8, while the plain ASCII members go through
    // fromLatin1.
    const char* recusa;      // refusal of a code of the other kind
};
const Lado kCredito{"CODIGO_HISTORICO_BANCARIO", "DESC_HIST_CRE", "C", "Histórico Bancário não é do tipo 'Crédito'."};
const Lado kDebito{"CODIGO_HISTORICO_BANCARIO_DEB", "DESC_HIST_DEB", "D", "Histórico Bancário não é do tipo 'Débito'."};
} // namespace

struct TF_Banco_Detalhe_Extrato_Bancario::Private {
    platform::ui::DBEdit* DBEditDescricao = nullptr;   // HISTORICO_CORRESPONDENTE
    platform::ui::DBEdit* DBEditCredito = nullptr;   // CODIGO_HISTORICO_BANCARIO
    platform::ui::SpeedButton* btnPesquisaCredito = nullptr;
    platform::ui::DBText* DBTextCredito = nullptr;   // DESC_HIST_CRE
    platform::ui::DBEdit* DBEditDebito = nullptr;   // CODIGO_HISTORICO_BANCARIO_DEB
    platform::ui::SpeedButton* btnPesquisaDebito = nullptr;
    platform::ui::DBText* DBTextDebito = nullptr;   // DESC_HIST_DEB
    platform::ui::DBCheckBox* cbAtualizaExtrato = nullptr;
    platform::ui::DBRadioGroup* rgFormaBusca = nullptr;
};

TF_Banco_Detalhe_Extrato_Bancario::TF_Banco_Detalhe_Extrato_Bancario(QWidget* owner, TF_Banco_Detalhe& banco)
    : TF_DetailGrid2(owner, QStringLiteral("F_Banco_Detalhe_Extrato_Bancario")), m_banco(banco), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Banco Extrato Bancário"));
    db::DataSource* ds = &banco.DS_Extrato();
    // Takes the Private pointer by reference, so one call both stores the new edit there and
    // returns it for the form row.
    auto edit = [&](ui::DBEdit*& e, const char* nome, const char* campo) {
        e = new ui::DBEdit(Cliente(), QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        return e;
    };
    auto* f = new QFormLayout;
    Cliente()->layout()->addItem(f);
    f->addRow(QStringLiteral("Descrição"), edit(d->DBEditDescricao, "DBEditDescricao", "HISTORICO_CORRESPONDENTE"));
    // Works on single keys as they are typed; text that reaches the field another way is not
    // converted here.
    d->DBEditDescricao->OnKeyPress = [](QChar& k) { k = k.toUpper(); };
    // Builds one side's row: code edit, search button and the description bound to the same
    // dataset row. The description therefore changes as soon as HistoricoExit writes it, with no
    // separate refresh.
    auto linhaCodigo = [&](ui::DBEdit*& e, ui::SpeedButton*& b, ui::DBText*& t, const char* nome, const char* botao, const char* texto,
                           const Lado& lado) {
        auto* l = new QHBoxLayout;
        l->addWidget(edit(e, nome, lado.codigo));
        b = new ui::SpeedButton(Cliente(), QString::fromLatin1(botao), QStringLiteral("..."));
        l->addWidget(b);
        t = new ui::DBText(Cliente(), QString::fromLatin1(texto));
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(lado.descricao));
        l->addWidget(t, 1);
        e->setSearchButton(b);
        return l;
    };
    f->addRow(QStringLiteral("Histórico Bancário Crédito"),
              linhaCodigo(d->DBEditCredito, d->btnPesquisaCredito, d->DBTextCredito, "DBEditCredito", "btnPesquisaCredito", "DBTextCredito", kCredito));
    f->addRow(QStringLiteral("Histórico Bancário Débito"),
              linhaCodigo(d->DBEditDebito, d->btnPesquisaDebito, d->DBTextDebito, "DBEditDebito", "btnPesquisaDebito", "DBTextDebito", kDebito));
    d->cbAtualizaExtrato = new ui::DBCheckBox(Cliente(), QStringLiteral("cbAtualizaExtrato"), QStringLiteral("Atualiza Extrato"));
    d->cbAtualizaExtrato->valueChecked = QStringLiteral("1");
    d->cbAtualizaExtrato->valueUnchecked = QStringLiteral("0");
    d->cbAtualizaExtrato->setDataSource(ds);
    d->cbAtualizaExtrato->setDataField(QStringLiteral("ATUALIZA_EXTRATO"));
    f->addRow(d->cbAtualizaExtrato);
    d->rgFormaBusca = new ui::DBRadioGroup(Cliente(), QStringLiteral("rgFormaBusca"), QStringLiteral("Forma Busca"));
    d->rgFormaBusca->setItems({QStringLiteral("Texto Exato"), QStringLiteral("Texto Iniciado Por")});
    // Paired with the items by position: "Texto Exato" stores 0 and "Texto Iniciado Por" stores 1.
    // Reordering one list without the other would change the meaning of stored rows.
    d->rgFormaBusca->setValues({QStringLiteral("0"), QStringLiteral("1")});
    d->rgFormaBusca->setDataSource(ds);
    d->rgFormaBusca->setDataField(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO"));
    f->addRow(d->rgFormaBusca);

    d->DBEditCredito->OnExit = [this] { HistoricoExit(true); };
    d->DBEditDebito->OnExit = [this] { HistoricoExit(false); };
    AoClicar(d->btnPesquisaCredito, this, [this] { PesquisaHistorico(true); });
    AoClicar(d->btnPesquisaDebito, this, [this] { PesquisaHistorico(false); });
    // These sit on the bank editor's query rather than on a control, so they also run for an
    // insert or post started outside this window.
    banco.Q_Extrato().afterInsert = [this](db::Dataset&) { Q_ExtratoAfterInsert(); };
    banco.Q_Extrato().beforePost = [this](db::Dataset&) { Q_ExtratoBeforePost(); };
    setFirstTabField(d->DBEditDescricao);
    OnShow = [this] { FormShowExtrato(); };
    finishCreate();
}

TF_Banco_Detalhe_Extrato_Bancario::~TF_Banco_Detalhe_Extrato_Bancario()
{
    // Runs while d and the controls it points to can still be used, since members are destroyed
    // only after this body ends.
    runDestroy();
    if (::F_Banco_Detalhe_Extrato_Bancario == this) ::F_Banco_Detalhe_Extrato_Bancario = nullptr;
}

void TF_Banco_Detalhe_Extrato_Bancario::FormShowExtrato()
{
    FormShow();
    ui::focusControl(d->DBEditDescricao);
}

void TF_Banco_Detalhe_Extrato_Bancario::Novo()
{
    TF_DetailGrid2::Novo();
    ui::focusControl(d->DBEditDescricao);
}

// Gives a new row its key, its bank and its starting choices: updates the statement (1) and
// matches the exact text (0). The bank is the register's current row at the moment of the insert,
// so the register must already stand on the right one.
void TF_Banco_Detalhe_Extrato_Bancario::Q_ExtratoAfterInsert()
{
    db::Query& e = m_banco.Q_Extrato();
    e.fieldByName(QStringLiteral("ID_HISTOR_CONCILIACAO_EXTRATO"))
        .setAsFloat(ProximoSequencial(QStringLiteral("KORVA_FIN.SQ_HISTOR_CONCILIACAO_EXTRATO")));
    e.fieldByName(QStringLiteral("CODIGO_BANCO")).setValue(m_banco.Banco().fieldByName(QStringLiteral("CODIGO_BANCO")).value());
    e.fieldByName(QStringLiteral("ATUALIZA_EXTRATO")).setAsFloat(1);
    e.fieldByName(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO")).setAsFloat(0);
}

// Refuses a text that is empty or only spaces. The trim serves the test alone, so a text with
// outer spaces is stored as typed; the abort is what stops the post.
void TF_Banco_Detalhe_Extrato_Bancario::Q_ExtratoBeforePost()
{
    if (m_banco.Q_Extrato().fieldByName(QStringLiteral("HISTORICO_CORRESPONDENTE")).asString().trimmed().isEmpty()) {
        ui::dialogs().information(QStringLiteral("Campo descrição precisa ser preenchido."));
        db::abort();
    }
}

void TF_Banco_Detalhe_Extrato_Bancario::PesquisaHistorico(bool credito)
{
    const Lado& lado = credito ? kCredito : kDebito;
    ui::DBEdit* campo = credito ? d->DBEditCredito : d->DBEditDebito;
    // Done before the early returns, so it happens even when nothing is picked.
    ui::focusControl(campo);
    if (!F_PesquisaGlobal) return;
    // Lists only codes of the side's own kind, for example em.tipo = 'C' for credit. The code is
    // the second column, hence result field 2, and :WordSearch goes with setWordSearch(true).
    F_PesquisaGlobal->Query().setSql(QStringLiteral(
        "SELECT hb.DESCRICAO \"Descrição\", hb.CODIGO_HISTORICO_BANCARIO \"Código\" FROM korva_fin.historico_bancario hb"
        " JOIN korva_fin.especie_movimento em ON em.codigo_especie_movimento = hb.codigo_especie_movimento"
        " WHERE em.tipo = '%1' AND hb.DESCRICAO like :WordSearch").arg(QLatin1String(lado.tipo)));
    F_PesquisaGlobal->setResultField(2);
    F_PesquisaGlobal->setWordSearch(true);
    const QVariant codigo = F_PesquisaGlobal->Open();
    // No choice was made, so the row is left untouched and is not put into edit.
    if (!codigo.isValid() || db::isNull(codigo)) return;
    db::Query& e = m_banco.Q_Extrato();
    if (!e.isEditing()) e.edit();
    e.fieldByName(QString::fromLatin1(lado.codigo)).setValue(codigo);
    // Setting the field from code is not the user leaving the edit, so the exit check is called
    // here to bring in the description.
    HistoricoExit(credito);
}

// Checks one side's code in steps: empty, unknown, wrong kind. The description is written only
// after the last check passes; a refused code gets a message and the focus back, and stays in the
// field for correction.
void TF_Banco_Detalhe_Extrato_Bancario::HistoricoExit(bool credito)
{
    const Lado& lado = credito ? kCredito : kDebito;
    ui::DBEdit* campo = credito ? d->DBEditCredito : d->DBEditDebito;
    db::Query& e = m_banco.Q_Extrato();
    db::Field& codigo = e.fieldByName(QString::fromLatin1(lado.codigo));
    db::Field& descricao = e.fieldByName(QString::fromLatin1(lado.descricao));
    if (codigo.isNull()) {
        // Tested first so that passing through an empty code field does not change a row that has
        // no description anyway.
        if (!descricao.isNull()) descricao.clear();
        return;
    }
    // Existence is looked up apart from the kind, so the user can be told which of the two is
    // wrong.
    const QVariant nome = BuscaValor(QStringLiteral("KORVA_FIN.HISTORICO_BANCARIO"), QStringLiteral("DESCRICAO"),
                                     QStringLiteral("CODIGO_HISTORICO_BANCARIO"), QString(), codigo.value());
    if (db::isNull(nome)) {
        ui::dialogs().information(QStringLiteral("Histórico Bancário Inexistente."));
        ui::focusControl(campo);
        return;
    }
    db::Query tipo;
    // Counts the code only if its movement kind has this side's tipo. A debit code typed on the
    // credit side is searched with TIPO = 'C', gives 0 and is refused. The inner join also gives 0
    // for a code without a matching movement kind.
    tipo.setSql(QStringLiteral("SELECT COUNT(*) FROM korva_fin.historico_bancario hb"
                               " JOIN korva_fin.especie_movimento em ON em.codigo_especie_movimento = hb.codigo_especie_movimento"
                               " WHERE hb.codigo_historico_bancario = :CODIGO AND em.tipo = :TIPO"));
    tipo.paramByName(QStringLiteral("CODIGO")).setAsString(codigo.asString());
    tipo.paramByName(QStringLiteral("TIPO")).setAsString(QString::fromLatin1(lado.tipo));
    tipo.open();
    if (tipo.field(0).asInteger() == 0) {
        ui::dialogs().information(QString::fromUtf8(lado.recusa));
        ui::focusControl(campo);
        return;
    }
    descricao.setValue(nome);
}
