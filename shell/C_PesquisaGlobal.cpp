#include "shell/C_PesquisaGlobal.h"

#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaComum.h"

#include <QLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>

namespace ui = platform::ui;

SobDemanda<TF_PesquisaGlobal> F_PesquisaGlobal;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner) : Form(owner, QStringLiteral("F_PesquisaGlobal"))
{
    setCaption(QStringLiteral("Pesquisa "));
    setKeyPreview(true);
    const BotoesPesquisa botoes = MontaBotoesPesquisa(this);
    const BarraJanela& barra = botoes.barra;
    B_OK = botoes.B_OK;
    B_Cancela = botoes.B_Cancela;
    B_Tabela = botoes.B_Tabela;

    Panel1 = new ui::Panel(barra.Cliente, QStringLiteral("Panel1"));
    auto* lb = new QHBoxLayout(Panel1);
    lb->addWidget(new ui::Label(Panel1, QStringLiteral("Label1"), QStringLiteral("Modo de Pesquisa:")));
    RadioButton1 = new ui::RadioButton(Panel1, QStringLiteral("RadioButton1"), QStringLiteral("Conteúdo"));
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton2 = new ui::RadioButton(Panel1, QStringLiteral("RadioButton2"), QStringLiteral("Iniciado por"));
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new ui::RadioButton(Panel1, QStringLiteral("RadioButton3"), QStringLiteral("Finalizado por"));
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    RadioButton1->setChecked(true);
    Word_Search = new ui::Edit(Panel1, QStringLiteral("Word_Search"));
    B_Pesquisa = new ui::Button(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, RadioButton3, Word_Search, B_Pesquisa})
        lb->addWidget(w);
    barra.Cliente->layout()->addWidget(Panel1);

    Query = std::make_unique<platform::db::Query>();
    m_ds = std::make_unique<platform::db::DataSource>(Query.get());
    DBGrid1 = MontaGradePesquisa(barra.Cliente, m_ds.get(), [this] { B_OKClick(); });

    const MenuPesquisa menu = MontaMenuPesquisa(this, [this] { B_PesquisaClick(); }, [this] { B_CancelaClick(); });
    PopupMenu1 = menu.PopupMenu1;
    Pesquisar1 = menu.Pesquisar1;
    Cancela1 = menu.Cancela1;

    AoClicar(B_OK, this, [this] { B_OKClick(); });
    AoClicar(B_Cancela, this, [this] { B_CancelaClick(); });
    connect(B_Pesquisa, &QPushButton::clicked, this, [this] { ui::firewall([&] { B_PesquisaClick(); }); });
    connect(Word_Search, &QLineEdit::returnPressed, this, [this] {
        ui::firewall([&] { B_PesquisaClick(); });
        DBGrid1->setFocus();
    });
    DBGrid1->onTitleClick = [this](ui::GridColumn& c) { OrdenaConsultaGrid(c); };
    Query->afterOpen = [this](platform::db::Dataset&) { montaColunas(); };
    finishCreate();
}

TF_PesquisaGlobal::~TF_PesquisaGlobal()
{
    DBGrid1->setDataSource(nullptr);
}

void TF_PesquisaGlobal::montaColunas()
{
    DBGrid1->removeColumns();
    for (const QString& nome : Query->fieldNames())
        DBGrid1->addColumn(nome, nome);
}

QVariant TF_PesquisaGlobal::Open()
{
    m_ok = false;
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    Query->close();
    if (WordSearch)
        B_PesquisaClick();
    else
        Query->open();
    AjustaColunasPesquisa(*this, *DBGrid1);
    if (WordSearch)
        Word_Search->setFocus();
    const ui::ModalResult r = showModal();
    QVariant valor;
    if ((m_ok || r == ui::ModalResult::Ok) && Query->active() && !Query->isEmpty()) {
        m_results.clear();
        for (int i = 0; i < Query->fieldCount(); ++i)
            m_results.push_back(Query->field(i).value());
        valor = Query->field(ResultField - 1).value();
    }
    Query->close();
    return valor;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return index >= 1 && index <= int(m_results.size()) ? m_results[size_t(index - 1)] : QVariant();
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    if (!WordSearch)
        return;
    const QString texto = Word_Search->text().trimmed().toUpper();
    QString padrao;
    if (RadioButton2->isChecked())
        padrao = texto + QLatin1Char('%');
    else if (RadioButton3->isChecked())
        padrao = QLatin1Char('%') + texto;
    else
        padrao = QLatin1Char('%') + texto + QLatin1Char('%');
    Query->close();
    Query->paramByName(QStringLiteral("WordSearch")).setAsString(padrao);
    Query->open();
}

void TF_PesquisaGlobal::B_OKClick()
{
    EscolhePesquisa(*this, m_ok, true);
}

void TF_PesquisaGlobal::B_CancelaClick()
{
    EscolhePesquisa(*this, m_ok, false);
}

void TF_PesquisaGlobal::OrdenaConsultaGrid(ui::GridColumn& Column)
{
    CursorEspera espera;
    platform::db::Params guardados = Query->params();
    const QString anterior = Query->sql().text();
    QString texto = anterior;
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    const int onde = texto.indexOf(QStringLiteral("where"), 0, Qt::CaseInsensitive);
    const int ordem = texto.indexOf(QStringLiteral("order by"), 0, Qt::CaseInsensitive);
    QString base = onde >= 0 ? texto.left(onde) : ordem >= 0 ? texto.left(ordem) : texto;
    QString condicao;
    if (onde >= 0) {
        const int inicio = onde + 6;
        condicao = ordem > onde ? texto.mid(inicio, ordem - inicio) : texto.mid(inicio);
    }
    const QString antiga = ordem >= 0 ? texto.mid(ordem + 9) : QString();
    QString novo = base;
    if (!condicao.trimmed().isEmpty())
        novo += QStringLiteral(" where ") + condicao.trimmed();
    const QString coluna = NomeEntreAspas(Column.fieldName);
    const QString direcao = anterior.contains(QStringLiteral(" order by ") + coluna + QStringLiteral(" ASC /* ORDER ASC */"))
                                ? QStringLiteral(" DESC /* ORDER DESC */")
                                : QStringLiteral(" ASC /* ORDER ASC */");
    if (antiga != coluna)
        novo += QStringLiteral(" order by ") + coluna + direcao;
    try {
        Query->close();
        Query->sql().setText(novo);
        Query->params().assignValues(guardados);
        Query->open();
    } catch (const platform::db::Error&) {
        ui::dialogs().error(QStringLiteral("Erro no filtro!"));
        Query->close();
        Query->sql().setText(anterior);
        Query->params().assignValues(guardados);
        Query->open();
        platform::db::abort();
    }
}
