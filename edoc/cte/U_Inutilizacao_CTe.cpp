// The voiding of a range of CT-e numbers: the company and issuing carrier, the checks of the
// range, the request to the manager with the company's settings and the issuer's CNPJ, the
// reply and the stored record.
#include "edoc/cte/U_Inutilizacao_CTe.h"

#include "edoc/gerenciador/InutilizacaoFaixa.h"
#include "edoc/ManagerAPIWeb.h"
#include "edoc/gerenciador/U_Inutilizacao_eDoc.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/U_KORVA.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui = platform::ui;
namespace db = platform::db;

namespace {

// The carriers that emit CT-e, by entity.
const QString kSqlEmitentesCTe = QStringLiteral(
    "SELECT E.ID_ENTIDADE, E.NOME, KORVA.SO_NUMERO(E.CPF_CNPJ) CNPJ FROM KORVA_VEN.ENTIDADE E"
    " WHERE EXISTS (SELECT 1 FROM KORVA_VEN.TRANSPORTADORA T WHERE T.ID_ENTIDADE = E.ID_ENTIDADE"
    "               AND NVL(T.GERAR_CONHECIMENTO_TRANSPORTE, 0) = 1)");

} // namespace

// The controls and the chosen issuer. idEntidadeEmit and cnpjEmitente describe the same carrier
// and are set and cleared together in edtEmitenteExit(); inutiliza() sends the CNPJ and stores the
// entity.
struct TF_Inutilizacao_CTe::Private {
    ui::ComboBox* DBLookupComboBox1 = nullptr;
    ui::Edit* edtEmitente = nullptr;
    edoc::CamposInutilizacao campos;
    ui::SpeedButton* sbEmitente = nullptr;
    ui::Label* lblEmitente = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QVariant idEntidadeEmit;   // the chosen issuer, Null when none
    QString cnpjEmitente;
    double emitente = 0;   // the issuer to start with (0: the company's own carrier)

    // The company code travels as the data of the combo's item, not in its text. With no item
    // selected the data is invalid and the result is 0.
    double empresa() const { return DBLookupComboBox1->currentData().toDouble(); }

    // Reloads the voided ranges of the chosen issuer, newest first. The rows are cleared before
    // the test, so a change to no issuer leaves an empty list and not that of the previous one.
    void atualizaGrid()
    {
        DBGrid1->setRowCount(0);
        if (idEntidadeEmit.isNull())
            return;
        db::Query q(QStringLiteral("SELECT SERIE, NUMERO_INICIAL, NUMERO_FINAL, SUBSTR(MOTIVO, 1, 250) MOTIVO, DATA_CRIACAO,"
                                   " NUMERO_PROTOCOLO, USUARIO_CRIACAO FROM KORVA_FIS.CTE_INUTILIZACAO"
                                   " WHERE ID_ENTIDADE_EMIT = :e AND NUMERO_PROTOCOLO IS NOT NULL ORDER BY ID_CTE_INUTILIZACAO DESC"));
        q.paramByName(QStringLiteral("e")).setValue(idEntidadeEmit);
        q.open();
        edoc::preencheGradeInutilizacao(DBGrid1, q);
    }
};

// Builds the controls and connects them; the companies and the issuer are loaded later, by
// FormShow().
TF_Inutilizacao_CTe::TF_Inutilizacao_CTe(QWidget* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_Inutilizacao_CTe")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Inutilização CTe"));
    resize(640, 440);
    ui::SpeedButton* grava = BotaoBarra(barra(), QStringLiteral("B_Grava"), QStringLiteral("&Inutilizar"),
                                        QStringLiteral("Inutiliza faixa de numeração"));
    AoClicar(grava, this, [this] { B_GravaClick(); });
    // The cast relies on the client area having a vertical box layout; another layout class there
    // would make this pointer invalid.
    auto* corpo = static_cast<QVBoxLayout*>(barra().Cliente->layout());
    auto* campos = new QFormLayout;
    d->DBLookupComboBox1 = new ui::ComboBox(barra().Cliente, QStringLiteral("DBLookupComboBox1"));
    campos->addRow(QStringLiteral("Empresa"), d->DBLookupComboBox1);
    auto* linhaEmitente = new QHBoxLayout;
    d->edtEmitente = new ui::Edit(barra().Cliente, QStringLiteral("edtEmitente"));
    d->sbEmitente = new ui::SpeedButton(barra().Cliente, QStringLiteral("sbEmitente"), QStringLiteral("..."));
    d->lblEmitente = new ui::Label(barra().Cliente, QStringLiteral("lblEmitente"));
    linhaEmitente->addWidget(d->edtEmitente);
    linhaEmitente->addWidget(d->sbEmitente);
    linhaEmitente->addWidget(d->lblEmitente, 1);
    campos->addRow(QStringLiteral("Emitente"), linhaEmitente);
    d->campos = edoc::CamposInutilizacao::cria(barra().Cliente, campos);
    corpo->addLayout(campos);
    d->DBGrid1 = edoc::criaGradeInutilizacao(barra().Cliente);
    corpo->addWidget(d->DBGrid1, 1);
    // Qt emits this on Enter and on loss of focus, but not on setText(). Code that fills the edit
    // therefore calls edtEmitenteExit() itself.
    connect(d->edtEmitente, &QLineEdit::editingFinished, this, [this] { edtEmitenteExit(); });
    AoClicar(d->sbEmitente, this, [this] { sbEmitenteClick(); });
    // F3 in the issuer edit clicks its search.
    setKeyPreview(true);
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        // Other keys, and F3 elsewhere or with the search disabled, leave key as it came; when F3
        // is used here, key is set to 0 before the click.
        if (key == Qt::Key_F3 && activeControl() == d->edtEmitente && d->sbEmitente->isEnabled()) {
            key = 0;
            d->sbEmitente->click();
        }
    };
    // activated() reports a choice by the user and not setCurrentIndex(), so filling the combo in
    // FormShow() does not clear the issuer. That is also why FormShow() sets the issuer on its
    // own.
    connect(d->DBLookupComboBox1, QOverload<int>::of(&QComboBox::activated), this, [this] { DBLookupComboBox1CloseUp(); });
    OnShow = [this] {
        TF_Single_Form5::FormShow();
        FormShow();
    };
    finishCreate();
}

// The issuer edit loses its focus while Qt deletes the children, after the private part is
// gone: its exit must not run then.
TF_Inutilizacao_CTe::~TF_Inutilizacao_CTe()
{
    QObject::disconnect(d->edtEmitente, nullptr, this, nullptr);
}

// Loads the companies first and then the issuer, because the default issuer is looked up from the
// company selected in the combo.
void TF_Inutilizacao_CTe::FormShow()
{
    // The companies the user may work in, the session's first.
    db::Query empresas(QStringLiteral(
        "SELECT E.CODIGO_EMPRESA, '(' || LPAD(E.CODIGO_EMPRESA, 2, '0') || ') ' || E.RAZAO_SOCIAL NOME FROM KORVA_FIS.EMPRESA E"
        " WHERE E.CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA OR EXISTS (SELECT 1 FROM KORVA.USUARIO_EMPRESA U"
        "       WHERE U.USERNAME = USER AND U.CODIGO_EMPRESA = E.CODIGO_EMPRESA)"
        " ORDER BY E.RAZAO_SOCIAL"));
    empresas.open();
    // Emptied first, so that showing the form again does not list the companies twice.
    d->DBLookupComboBox1->clear();
    for (empresas.first(); !empresas.eof(); empresas.next())
        d->DBLookupComboBox1->addItem(empresas.fieldByName(QStringLiteral("NOME")).asString(),
                                      empresas.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    // findData() gives -1 when the session's company is not in the list; the first item is
    // selected then.
    const int atual = d->DBLookupComboBox1->findData(EmpresaAtual());
    d->DBLookupComboBox1->setCurrentIndex(atual >= 0 ? atual : 0);
    // A given issuer takes precedence over the company's own carrier. It goes through the edit and
    // edtEmitenteExit() like a typed code, so one that is not a CT-e carrier ends up as no issuer.
    if (d->emitente > 0) {
        d->edtEmitente->setText(QString::number(qint64(d->emitente)));
        edtEmitenteExit();
        d->campos.edtSerie->setFocus();
    } else {
        setarEmitenteDefault();
    }
}

void TF_Inutilizacao_CTe::DBLookupComboBox1CloseUp()
{
    // The edit must be emptied first: setarEmitenteDefault() fills it only when it holds no
    // number, and the previous company's issuer would otherwise stay.
    d->edtEmitente->clear();
    setarEmitenteDefault();
}

// Proposes the carrier whose CNPJ, reduced by KORVA.SO_NUMERO on both sides, equals that of the
// selected company. The condition can be appended with AND because the shared query already ends
// in a WHERE clause.
void TF_Inutilizacao_CTe::setarEmitenteDefault()
{
    db::Query q(kSqlEmitentesCTe + QStringLiteral(" AND KORVA.SO_NUMERO(E.CPF_CNPJ) ="
                                                  " (SELECT KORVA.SO_NUMERO(CGC) FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa)"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(d->empresa());
    q.open();
    // toLongLong() gives 0 for an empty or non-numeric text, so those are replaced, while a code
    // such as 57 already in the edit is kept.
    if (!q.isEmpty() && d->edtEmitente->text().trimmed().toLongLong() == 0)
        d->edtEmitente->setText(q.fieldByName(QStringLiteral("ID_ENTIDADE")).asString());
    // Runs even when no carrier was found, so that the issuer's name, CNPJ and list agree with
    // what the edit now holds.
    edtEmitenteExit();
}

// The one place that turns the code in the edit into the chosen issuer. Everything is reset first,
// so an empty text, "abc", 0 or the code of an entity that does not emit CT-e leaves no issuer,
// and inutiliza() refuses to go on. The list is reloaded in each case.
void TF_Inutilizacao_CTe::edtEmitenteExit()
{
    d->idEntidadeEmit = QVariant();
    d->cnpjEmitente.clear();
    d->lblEmitente->clear();
    bool numero = false;
    const qint64 codigo = d->edtEmitente->text().trimmed().toLongLong(&numero);
    if (numero && codigo > 0) {
        db::Query q(kSqlEmitentesCTe + QStringLiteral(" AND E.ID_ENTIDADE = :id"));
        q.paramByName(QStringLiteral("id")).setAsFloat(double(codigo));
        q.open();
        if (!q.isEmpty()) {
            d->idEntidadeEmit = q.fieldByName(QStringLiteral("ID_ENTIDADE")).value();
            d->cnpjEmitente = q.fieldByName(QStringLiteral("CNPJ")).asString();
            d->lblEmitente->setText(q.fieldByName(QStringLiteral("NOME")).asString());
        }
    }
    d->atualizaGrid();
}

void TF_Inutilizacao_CTe::sbEmitenteClick()
{
    d->edtEmitente->setFocus();
    QVariant escolhido;
    // The search supplied by the owner goes first, then the global one if it exists. With neither,
    // escolhido stays Null and the edit keeps its code.
    if (pesquisaEmitente)
        escolhido = pesquisaEmitente();
    else if (F_PesquisaGlobal5)
        escolhido = F_PesquisaGlobal5->Open(QStringLiteral("SELECT E.ID_ENTIDADE \"Emitente\", E.NOME \"Razão Social\" FROM (")
                                                + kSqlEmitentesCTe + QStringLiteral(") E ORDER BY E.NOME"),
                                            1, 2, 1, pgStyle::pgWordSearch);
    // A cancelled or blank choice does not overwrite the code already typed; the call below then
    // simply resolves that code again.
    if (!escolhido.isNull() && !escolhido.toString().trimmed().isEmpty())
        d->edtEmitente->setText(escolhido.toString().trimmed());
    edtEmitenteExit();
}

// Only the question is asked here; a direct call of inutiliza() goes ahead without it.
void TF_Inutilizacao_CTe::B_GravaClick()
{
    if (edoc::confirmaInutilizacao())
        inutiliza();
}

// Reads the range, then hands executaInutilizacao() three things: the work (request, check of the
// reply, insert), the input fields and the reload of the list.
void TF_Inutilizacao_CTe::inutiliza()
{
    const edoc::FaixaInutilizacao faixa = edoc::leFaixaInutilizacao(d->campos, [this] {
        // The issuer check is passed into the reading of the range; its abort leaves the method
        // before a request is built.
        if (d->idEntidadeEmit.isNull()) {
            ui::dialogs().error(QStringLiteral("O Emitente deve ser preenchido!"));
            db::abort();
        }
    });
    const double empresa = d->empresa();
    edoc::executaInutilizacao(
        [&] {
            // The settings belong to the selected company, and a company of 0 or less in the
            // result is taken as no settings stored. Missing ones are then reported together in
            // one message.
            edoc::ParametrosManager p = edoc::LeParametrosManager(empresa);
            if (p.empresa <= 0)
                throw db::Error(QStringLiteral("Parâmetros não cadastrados para empresa %1! Por Favor verifique!").arg(qint64(empresa)));
            if (const QStringList faltam = edoc::ConfiguracoesAusentes(p); !faltam.isEmpty())
                throw db::Error(faltam.join(QStringLiteral("\r")));
            // The manager knows the issuer by its own CNPJ.
            p.cnpj = d->cnpjEmitente;
            edoc::ClienteManager cliente;
            // The client is configured after the CNPJ in p has been replaced, so the order of
            // these steps matters.
            cliente.configura(p, edoc::Autenticacao::Cookie);
            // The two-digit year comes from the database's clock, not the workstation's: in 2031
            // it is "31".
            const QString ano = db::mainConnection().scalar(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'YY') FROM DUAL")).toString();
            // One list feeds both forms of the request, the separate fields and the text in
            // "arquivo", so the two cannot differ.
            const QList<QPair<QString, QString>> linhas{{QStringLiteral("Ano"), ano},
                                                        {QStringLiteral("cnpj"), d->cnpjEmitente},
                                                        {QStringLiteral("Serie"), faixa.serie},
                                                        {QStringLiteral("CTIni"), QString::number(faixa.inicial)},
                                                        {QStringLiteral("CTFin"), QString::number(faixa.final_)},
                                                        {QStringLiteral("Justificativa"), faixa.motivo}};
            QString arquivo;
            // Builds one "name=value" line per field, each ended by CR LF: a range from 120 to 125
            // gives "CTIni=120" and "CTFin=125" on lines of their own.
            for (const auto& [nome, valor] : linhas)
                arquivo += nome + u'=' + valor + QStringLiteral("\r\n");
            QList<QPair<QString, QString>> campos = linhas;
            campos.append({QStringLiteral("arquivo"), arquivo});
            const QString resposta = cliente.post(QStringLiteral("/ManagerAPIWeb/cte/inutiliza"), campos);
            // Stands before the insert, so a reply that makes it throw leaves no record of the
            // range.
            TF_Inutilizacao_eDoc::validaException(resposta);
            // The protocol, then the code and the authority's words.
            QString texto = resposta.trimmed();
            // Both separators become blanks, so the reply can be split by one. "135|102|Faixa
            // homologada" turns into "135 102 Faixa homologada": piece 0 is the protocol "135",
            // piece 1 the code, and the rest from piece 2 the message "Faixa homologada". Empty
            // pieces count, so a doubled separator after the code would put a blank before the
            // message, which is trimmed when shown.
            texto.replace(u'|', u' ').replace(u';', u' ');
            const QString protocolo = texto.section(u' ', 0, 0);
            const QString mensagem = texto.section(u' ', 2);
            // The values bind by position, :1 to :8, and must keep the order of the columns; the
            // id and the date are filled by the statement itself.
            db::mainConnection().execute(
                QStringLiteral("INSERT INTO korva_fis.cte_inutilizacao (id_cte_inutilizacao, codigo_empresa, id_entidade_emit, serie,"
                               " numero_inicial, numero_final, motivo, numero_protocolo, data_criacao, usuario_criacao)"
                               " VALUES (korva_fis.sq_cte_inutilizacao.NEXTVAL, :1, :2, :3, :4, :5, :6, :7, SYSDATE, :8)"),
                {empresa, d->idEntidadeEmit, faixa.serie, faixa.inicial, faixa.final_, faixa.motivo, protocolo, UsuarioAtual().trimmed()});
            ui::dialogs().information(mensagem.trimmed());
        },
        d->campos, [this] { d->atualizaGrid(); });
}
