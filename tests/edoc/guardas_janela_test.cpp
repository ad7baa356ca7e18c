// The document manager's guards and what it shows when it opens, on the demo database
// against the loopback manager: the billing-date control of a load list, the refusal checks
// of the operations, the pending-EPEC indicator and its timer, the access key's copy menu,
// the mode combo drawn with FS-DA unavailable and the buttons each page offers.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "bizdb/demo/Demo.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Form.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using korva::test::FakeManager;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

class GuardasGerenciador : public korva::test::GerenciadorTest {
protected:


    qint64 idNFe(const char* situacao)
    {
        return conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = :1"
                                            " AND codigo_empresa = 1 AND NVL(emitente, 0) = 0"),
                             {QString::fromLatin1(situacao)})
            .toLongLong();
    }
    template <class T>
    T* controle(TF_eDoc& j, const char* nome)
    {
        return j.component<T>(QString::fromLatin1(nome));
    }
    // The window made, `antes` run on it before it opens (wiring, settings), then opened on
    // the NF-e with `acao` run while it is shown.
    void abre(qint64 id, const std::function<void(TF_eDoc&)>& acao, const std::function<void(TF_eDoc&)>& antes = {})
    {
        delete F_eDoc;
        F_eDoc = new TF_eDoc(nullptr);
        if (antes)
            antes(*F_eDoc);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarNFe(int(id));
    }
    // Load list 9101 with three NF-e in typing copied from the demo's: their emission forms
    // and exit dates as given (days from today).
    void romaneio(const QList<std::pair<int, int>>& formaEDia)
    {
        const qint64 base = idNFe("D");
        const QString k = conn().scalar(QStringLiteral("SELECT chave_acesso FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"),
                                        {base}).toString();
        conn().execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (9101, 1)"));
        int i = 0;
        for (const auto& [forma, dia] : formaEDia) {
            const qint64 id = 71900 + i;
            const QString nova = bizdb::demo::completaChaveAcesso(k.left(25) + QStringLiteral("%1").arg(71900 + i, 9, 10, QLatin1Char('0'))
                                                                  + k.mid(34, 9));
            conn().execute(QStringLiteral(
                               "INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, chave_acesso,"
                               " situacao, forma_emissao, emitente, tipo_documento, data_emissao, serie, numero_documento, especie,"
                               " origem, nome_dest, cnpj_dest, uf_dest, natureza_operacao, valor_produtos, valor_total,"
                               " modalidade_frete, data_criacao, data_saida_entrada)"
                               " SELECT :1, codigo_empresa, sequencial_nota, :2, 'D', :3, 0, tipo_documento, data_emissao, serie, :4,"
                               " especie, origem, nome_dest, cnpj_dest, uf_dest, natureza_operacao, valor_produtos, valor_total,"
                               " modalidade_frete, SYSDATE, TRUNC(SYSDATE) + :5 FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :6"),
                           {id, nova, forma, 71900 + i, dia, base});
            conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal,"
                                          " sequencial_romaneio) VALUES (:1, 1, :2, 9101)"),
                           {890000 + i, id});
            ++i;
        }
        conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (14, 9101)"));
    }
    void abreRomaneio(const std::function<void(TF_eDoc&)>& acao, const std::function<void(TF_eDoc&)>& antes = {})
    {
        delete F_eDoc;
        F_eDoc = new TF_eDoc(nullptr);
        if (antes)
            antes(*F_eDoc);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarRomaneio();
    }
    static QString dia(int deslocamento) { return QDate::currentDate().addDays(deslocamento).toString(QStringLiteral("dd/MM/yyyy")); }
};

TEST_F(GuardasGerenciador, DataDeFaturamentoPorSituacaoEDataDeSaida)
{
    // The demo's company 1: yesterday closed (F), today open (A), tomorrow not opened (P).
    const QString naoAberta = QStringLiteral("Operação não permitida! A Data de Faturamento escolhida não foi aberta! ");
    const QString fechada = QStringLiteral("Operação não permitida! A Data de Faturamento escolhida está Fechada! ");
    const QString outraData = QStringLiteral("Operação não permitida! A nota selecionada não pertence a mesma data de faturamento "
                                             "escolhida na tela principal! (Data Saída Nota: %1 Data de Faturamento: %2)");
    const QString maior = QStringLiteral("A Data Movimento %1 maior que a Data do Faturamento %2");
    struct Caso {
        const char* nome;
        QString faturamento, saida;
        int empresa;
        QString recusa;   // empty: passes
    };
    const QList<Caso> casos{
        {"datas iguais", dia(0), dia(0), 1, {}},
        {"saida um dia antes", dia(0), dia(-1), 1, outraData.arg(dia(-1), dia(0))},
        {"saida um dia depois", dia(0), dia(1), 1, maior.arg(dia(1), dia(0))},
        {"dia ainda nao aberto (P)", dia(1), dia(1), 1, naoAberta},
        {"dia fechado (F)", dia(-1), dia(-1), 1, fechada},
        {"dia sem controle", dia(10), dia(10), 1, naoAberta},
        {"dia aberto de outra empresa", dia(0), dia(0), 2, naoAberta},
        {"data de faturamento ilegivel", QStringLiteral("32/13/2026"), dia(0), 1, naoAberta},
        {"data de saida ilegivel", dia(0), QString(), 1, outraData.arg(QString(), dia(0))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(TF_eDoc::recusaDataFaturamento(c.faturamento, c.saida, c.empresa), c.recusa);
        if (c.recusa.isEmpty()) {
            EXPECT_NO_THROW(TF_eDoc::validarDataFaturamento(c.faturamento, c.saida, c.empresa));
        } else {
            tui::dialogs().expect(MsgKind::Error, c.recusa);
            EXPECT_THROW(TF_eDoc::validarDataFaturamento(c.faturamento, c.saida, c.empresa), platform::db::Abort);
        }
    }
    // An empty situation is a day not opened either.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.controle_data_faturamento (data_faturamento, codigo_empresa, situacao)"
                                  " VALUES (TRUNC(SYSDATE) + 5, 1, NULL)"));
    EXPECT_EQ(TF_eDoc::recusaDataFaturamento(dia(5), dia(5), 1), naoAberta);
}

TEST_F(GuardasGerenciador, DataDeFaturamentoDoRomaneioSoComOControleLigado)
{
    // Normal emission today, an FS-DA one of yesterday (not held to the day), normal tomorrow.
    romaneio({{1, 0}, {5, -1}, {1, 1}});
    abreRomaneio([&](TF_eDoc& j) {
        // Off, as every opening leaves it: no row is tested.
        EXPECT_NO_THROW(j.validarDataFaturamentoRomaneio());
        j.setVParametroDataFaturamento(1);
        j.setVCodigoEmpresa(1);
        j.setVDataFaturamento(dia(0));
        tui::dialogs().expect(MsgKind::Error, QStringLiteral("A Data Movimento %1 maior que a Data do Faturamento %2").arg(dia(1), dia(0)));
        EXPECT_THROW(j.btnEnviaClick(), platform::db::Abort);
        tui::dialogs().expect(MsgKind::Error, "A Data Movimento");
        EXPECT_THROW(j.btnResolveClick(), platform::db::Abort);
        tui::dialogs().expect(MsgKind::Error, "A Data Movimento");
        EXPECT_THROW(j.btnCancelaClick(), platform::db::Abort);
        // The day closed: the first normal row already stops it.
        j.setVDataFaturamento(dia(-1));
        tui::dialogs().expect(MsgKind::Error, "Operação não permitida! A Data de Faturamento escolhida está Fechada! ");
        EXPECT_THROW(j.validarDataFaturamentoRomaneio(), platform::db::Abort);
        // Tomorrow's row moved to today: every normal row is on the open day.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET data_saida_entrada = TRUNC(SYSDATE) WHERE id_nota_fiscal = 71902"));
        j.Q_Romaneio().close();
        j.Q_Romaneio().open();
        j.setVDataFaturamento(dia(0));
        EXPECT_NO_THROW(j.validarDataFaturamentoRomaneio());
    });
    EXPECT_TRUE(manager.lotes().isEmpty()) << "a refused billing day sends nothing";
}

TEST_F(GuardasGerenciador, ChecagensDeRecusa)
{
    // The authorised demo NF-e with an outgoing invoice of order 9801; a bulletin of that order
    // with one item makes the cancellation refuse it.
    const qint64 autorizada = idNFe("A");
    conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal,"
                                  " sequencial_pedido) VALUES (891000, 1, :1, 9801)"),
                   {autorizada});
    abre(autorizada, [&](TF_eDoc& j) {
        EXPECT_FALSE(j.VerificaBO(int(autorizada))) << "no bulletin yet";
        EXPECT_FALSE(j.VerificaBO(int(idNFe("D")))) << "an NF-e without outgoing invoice";
        conn().execute(QStringLiteral("INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, sequencial_pedido)"
                                      " VALUES (9801, 9801)"));
        EXPECT_FALSE(j.VerificaBO(int(autorizada))) << "a bulletin without returned items";
        conn().execute(QStringLiteral("INSERT INTO korva_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev_item,"
                                      " id_boletim_ocorrencia_dev, sequencial_produto) VALUES (9801, 9801, 1)"));
        EXPECT_TRUE(j.VerificaBO(int(autorizada)));

        // Receivable titles of the outgoing invoices under key 9.
        conn().execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 9"));
        EXPECT_TRUE(j.titulosReceberBaixados()) << "an empty key 9";
        conn().execute(QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente,"
                                      " valor) VALUES (98011, 1, 201, 100)"));
        conn().execute(QStringLiteral("INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber,"
                                      " sequencial_nota_saida) VALUES (98011, 891000)"));
        conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (9, 891000)"));
        EXPECT_FALSE(j.titulosReceberBaixados()) << "an open title";
        conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET data_baixa = SYSDATE WHERE sequencial_titulo_receber = 98011"));
        EXPECT_TRUE(j.titulosReceberBaixados()) << "all settled";

        // The manager printer named only when the box is ticked and a printer is chosen.
        auto* caixa = controle<QAbstractButton>(j, "CheckUtilizaImpressaoEdoc");
        auto* impressoras = controle<QComboBox>(j, "ComboBoxImpressoras");
        impressoras->clear();
        impressoras->addItems({QStringLiteral("Impressora Padrão eDoc"), QStringLiteral("EXPEDICAO-01")});
        struct Caso {
            bool marcada;
            int indice;
            const char* esperada;
        };
        for (const Caso& c : {Caso{true, 0, ""}, Caso{true, 1, "EXPEDICAO-01"}, Caso{false, 1, ""}}) {
            caixa->setChecked(c.marcada);
            impressoras->setCurrentIndex(c.indice);
            EXPECT_EQ(j.impressoraEDocSelecionada(), QString::fromLatin1(c.esperada)) << c.marcada << " " << c.indice;
        }
    });
}

TEST_F(GuardasGerenciador, IndicadorDeEpecPendenteEIntervaloDoControle)
{
    // The demo's EPEC NF-e 71050 of company 1 waits for its authorisation.
    conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET ativa_controle_epec = 1, controle_epec_intervalo = 5 WHERE codigo_empresa = 1"));
    abre(idNFe("D"), [&](TF_eDoc& j) {
        auto* alerta = controle<QWidget>(j, "pnlAlerta");
        auto* texto = controle<QLabel>(j, "lblTextoDocumentosPendentes");
        auto* timer = j.findChild<QTimer*>(QStringLiteral("TimerStandBy"));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->interval(), 300000);
        EXPECT_TRUE(timer->isActive());
        EXPECT_TRUE(platform::ui::visibleFlag(alerta));
        EXPECT_TRUE(alerta->isEnabled());
        EXPECT_EQ(texto->text(), "Documentos em Contingência não Autorizados: 1 (Transmitir)");

        // Outside the normal mode the indicator is left as it was.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'A' WHERE numero_documento = 71050 AND codigo_empresa = 1"));
        TFormaEmissao epec;
        epec.codigo = 4;
        epec.descricao = QStringLiteral("EPEC");
        j.TrataIndicadoresContingencia(epec);
        EXPECT_TRUE(platform::ui::visibleFlag(alerta));
        // In the normal mode (the timer's tick) it counts again: none left.
        j.TimerStandByTimer();
        EXPECT_FALSE(platform::ui::visibleFlag(alerta));
        EXPECT_FALSE(alerta->isEnabled());
        EXPECT_EQ(texto->text(), "Documentos em Contingência não Autorizados: 0 (Transmitir)");

        // Two pending: the count follows.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'P' WHERE numero_documento = 71050 AND codigo_empresa = 1"));
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET forma_emissao = 4,"
                                      " chave_acesso = SUBSTR(chave_acesso, 1, 20) || '55' || SUBSTR(chave_acesso, 23), situacao = 'P'"
                                      " WHERE id_nota_fiscal = :1"),
                       {idNFe("D")});
        j.TimerStandByTimer();
        EXPECT_EQ(texto->text(), "Documentos em Contingência não Autorizados: 2 (Transmitir)");

        // The control switched off: the timer stops and the indicator is not touched.
        conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET ativa_controle_epec = 0 WHERE codigo_empresa = 1"));
    });
    // Switched off at the next opening: stopped, the indicator hidden as the show leaves it.
    abre(idNFe("A"), [&](TF_eDoc& j) {
        EXPECT_FALSE(j.findChild<QTimer*>(QStringLiteral("TimerStandBy"))->isActive());
        EXPECT_FALSE(platform::ui::visibleFlag(controle<QWidget>(j, "pnlAlerta")));
    });
    // On without an interval: the warning, and the show stops there with the timer off.
    conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET ativa_controle_epec = 1, controle_epec_intervalo = NULL WHERE codigo_empresa = 1"));
    tui::dialogs().expect(MsgKind::Warning, "Intervalo para o Controle de Contingência EPEC não configurado nos Parametros da NFe. Por favor Verique!");
    abre(idNFe("A"), [&](TF_eDoc& j) {
        EXPECT_FALSE(j.findChild<QTimer*>(QStringLiteral("TimerStandBy"))->isActive());
        EXPECT_FALSE(platform::ui::visibleFlag(controle<QWidget>(j, "pnlAlerta")));
    });
}

TEST_F(GuardasGerenciador, CliqueNaChaveAbreOMenuQueACopia)
{
    struct Caso {
        const char* nome;
        bool semChave;
    };
    for (const Caso& c : {Caso{"com chave", false}, Caso{"sem chave", true}}) {
        SCOPED_TRACE(c.nome);
        const qint64 id = idNFe("D");
        if (c.semChave)
            conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET chave_acesso = NULL WHERE id_nota_fiscal = :1"), {id});
        const QString esperada = conn().scalar(QStringLiteral("SELECT chave_acesso FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"),
                                               {id}).toString();
        QApplication::clipboard()->setText(QStringLiteral("antes"));
        abre(id, [&](TF_eDoc& j) {
            auto* menu = j.findChild<QMenu*>(QStringLiteral("ppChaveAcesso"));
            ASSERT_NE(menu, nullptr);
            ASSERT_EQ(menu->actions().size(), 1);
            EXPECT_EQ(menu->actions().first()->text(), "Copiar Chave Acesso");
            j.DBText4Click();
            EXPECT_TRUE(menu->isVisible());
            menu->actions().first()->trigger();
            menu->hide();
        });
        EXPECT_EQ(QApplication::clipboard()->text(), esperada);
        EXPECT_EQ(esperada.isEmpty(), c.semChave);
    }
}

TEST_F(GuardasGerenciador, ComboDeModoDesenhaOFsdaIndisponivel)
{
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET permite_contigencia_fsda = 0 WHERE codigo_empresa = 1"));
    abre(idNFe("D"), [&](TF_eDoc& j) {
        EXPECT_FALSE(j.vPermiteContigenciaFSDA());
        auto* combo = controle<QComboBox>(j, "comboModo");
        QAbstractItemDelegate* desenho = combo->view()->itemDelegate();
        ASSERT_NE(desenho, nullptr);
        EXPECT_EQ(desenho->objectName(), "comboModoDrawItem");
        EXPECT_EQ(combo->itemText(1), "FS-DA (Desabilitado)");
        // Each item painted selected: the FS-DA one on white in grey, the others white on the
        // highlight.
        auto pinta = [&](int linha) {
            QImage img(120, 20, QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            QPainter pintor(&img);
            QStyleOptionViewItem op;
            op.rect = img.rect();
            op.state = QStyle::State_Selected | QStyle::State_Enabled;
            op.palette = combo->palette();
            op.font = combo->font();
            desenho->paint(&pintor, op, combo->model()->index(linha, 0));
            pintor.end();
            return img;
        };
        auto cores = [](const QImage& img) {
            QSet<QRgb> r;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    r.insert(img.pixel(x, y));
            return r;
        };
        const QImage fsda = pinta(1);
        EXPECT_EQ(fsda.pixel(118, 1), QColor(Qt::white).rgb());
        EXPECT_FALSE(cores(fsda).contains(combo->palette().color(QPalette::Highlight).rgb()));
        EXPECT_TRUE(cores(fsda).contains(QColor(128, 128, 128).rgb())) << "the grey text";
        const QImage normal = pinta(0);
        EXPECT_EQ(normal.pixel(118, 1), combo->palette().color(QPalette::Highlight).rgb());
        bool claro = false;
        for (QRgb c : cores(normal))
            claro = claro || (qRed(c) > 230 && qGreen(c) > 230 && qBlue(c) > 230);
        EXPECT_TRUE(claro) << "the white text";
    });
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET permite_contigencia_fsda = NULL WHERE codigo_empresa = 1"));
    abre(idNFe("D"), [&](TF_eDoc& j) {
        EXPECT_TRUE(j.vPermiteContigenciaFSDA()) << "an empty parameter allows FS-DA";
        auto* combo = controle<QComboBox>(j, "comboModo");
        EXPECT_NE(combo->view()->itemDelegate()->objectName(), "comboModoDrawItem");
        EXPECT_EQ(combo->itemText(1), "FS-DA");
    });
}

TEST_F(GuardasGerenciador, BotoesDeCadaPaginaAoAbrir)
{
    auto liga = [](TF_eDoc& j) {
        for (const char* nome : {"btnTermoCompromisso", "BtnMonitoramento"})
            QObject::connect(j.component<QAbstractButton>(QString::fromLatin1(nome)), &QAbstractButton::clicked, &j, [] {});
    };
    auto visivel = [&](TF_eDoc& j, const char* nome) { return platform::ui::visibleFlag(controle<QWidget>(j, nome)); };
    // Without their roads the buttons stay hidden where the page would offer them.
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET utiliza_monitoramento_viagem = 0 WHERE codigo_empresa = 1"));
    romaneio({{1, 0}});
    abreRomaneio([&](TF_eDoc& j) {
        EXPECT_FALSE(visivel(j, "BtnMonitoramento"));
        EXPECT_TRUE(visivel(j, "btnDocumentos")) << "the documents' road is built";
        EXPECT_TRUE(visivel(j, "btnTermoCompromisso")) << "the commitment term's road is built";
    });
    // With them: the load list offers documents and the commitment term; monitoring follows
    // the company's setting.
    conn().execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 14"));
    conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (14, 9101)"));
    abreRomaneio(
        [&](TF_eDoc& j) {
            EXPECT_TRUE(visivel(j, "btnDocumentos"));
            EXPECT_TRUE(visivel(j, "btnTermoCompromisso"));
            EXPECT_FALSE(visivel(j, "BtnMonitoramento"));
        },
        liga);
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET utiliza_monitoramento_viagem = 1, layout_integracao = 'R'"
                                  " WHERE codigo_empresa = 1"));
    // The NF-e page: documents yes, the commitment term never; certificates only for an
    // authorised outgoing invoice (and its dialog).
    abre(
        idNFe("D"),
        [&](TF_eDoc& j) {
            EXPECT_TRUE(visivel(j, "btnDocumentos"));
            EXPECT_FALSE(visivel(j, "btnTermoCompromisso"));
            EXPECT_TRUE(visivel(j, "BtnMonitoramento"));
            EXPECT_FALSE(visivel(j, "BtnCertificados"));
        },
        liga);
    // Monitoring on only with the integration layout 'R'.
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET layout_integracao = 'X' WHERE codigo_empresa = 1"));
    abre(idNFe("D"), [&](TF_eDoc& j) { EXPECT_FALSE(visivel(j, "BtnMonitoramento")); }, liga);
}

TEST_F(GuardasGerenciador, ViagemDoRomaneioAoLadoEAoMudarDePagina)
{
    // Load list 9101 with two NF-e; 9102 with one of its own and no CT-e.
    romaneio({{1, 0}, {1, 0}});
    conn().execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (9102, 1)"));
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_saida SET sequencial_romaneio = 9102 WHERE id_nota_fiscal = 71901"));
    conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (14, 9102)"));
    auto visivel = [&](TF_eDoc& j, const char* nome) { return platform::ui::visibleFlag(controle<QWidget>(j, nome)); };
    abreRomaneio([&](TF_eDoc& j) { EXPECT_FALSE(controle<platform::ui::TabSheet>(j, "TabSheetViagem")->tabVisible()) << "no CT-e yet"; });

    // A closed CT-e of trip 9191 carries NF-e 71900 of load list 9101.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.cte_viagem (id_cte_viagem, data_emissao) VALUES (9191, TRUNC(SYSDATE))"));
    conn().execute(QStringLiteral("INSERT INTO korva_fis.cte (id_cte, codigo_empresa, serie, numero_documento, data_emissao, situacao,"
                                  " fechado, id_cte_viagem, especie) VALUES (9191, 1, '1', 9191, TRUNC(SYSDATE), 'D', 1, 9191, 'CTe')"));
    conn().execute(QStringLiteral("INSERT INTO korva_fis.cte_documento (id_cte_documento, id_cte, modelo, nfe_chave_acesso)"
                                  " SELECT 9191, 9191, 55, chave_acesso FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 71900"));
    conn().execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 14"));
    conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (14, 9101)"));
    conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (14, 9102)"));
    abreRomaneio([&](TF_eDoc& j) {
        auto* viagem = controle<platform::ui::TabSheet>(j, "TabSheetViagem");
        auto* paginas = controle<platform::ui::PageControl>(j, "PageControl1");
        ASSERT_EQ(j.Q_Romaneio().fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asInteger(), 9101);
        EXPECT_TRUE(viagem->tabVisible());
        // A row of the other load: its (missing) trip; back: the trip again.
        ASSERT_TRUE(j.Q_Romaneio().locate(QStringLiteral("SEQUENCIAL_ROMANEIO"), 9102));
        EXPECT_FALSE(viagem->tabVisible());
        ASSERT_TRUE(j.Q_Romaneio().locate(QStringLiteral("SEQUENCIAL_ROMANEIO"), 9101));
        EXPECT_TRUE(viagem->tabVisible());

        // On the trip page the manager works on the trip's CT-e.
        const int antes = int(manager.requisicoes().size());
        paginas->setActivePage(viagem);
        j.configurarAbaAtiva();
        EXPECT_EQ(j.retornaQueryAtiva().recordCount(), 1);
        EXPECT_EQ(j.retornaQueryAtiva().fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asInteger(), 9191);
        EXPECT_EQ(controle<QLabel>(j, "LblDanfeDacte")->text(), "DACTE");
        EXPECT_FALSE(visivel(j, "btnComprovante"));
        EXPECT_FALSE(visivel(j, "btnTermoCompromisso"));
        bool statusCTe = false;
        for (int i = antes; i < manager.requisicoes().size(); ++i)
            statusCTe = statusCTe || manager.requisicoes().at(i).caminho.contains(QStringLiteral("/cte/"));
        EXPECT_TRUE(statusCTe) << "the CT-e's status and modes";
        // The selection buttons act on the trip's CT-e list.
        auto sel = [&] { return j.retornaQueryAtiva().fieldByName(QStringLiteral("SEL")).asInteger(); };
        j.b_DesmarcarTodosClick();
        EXPECT_EQ(sel(), 0);
        j.b_InverterSelecaoClick();
        EXPECT_EQ(sel(), 1);
        j.b_InverterSelecaoClick();
        EXPECT_EQ(sel(), 0);
        j.b_SelecionarTodosClick();
        EXPECT_EQ(sel(), 1);
        // Back on the load list: the NF-e again.
        paginas->setActivePage(controle<platform::ui::TabSheet>(j, "TabSheetRomaneio"));
        j.configurarAbaAtiva();
        EXPECT_EQ(controle<QLabel>(j, "LblDanfeDacte")->text(), "DANFE");
        EXPECT_TRUE(visivel(j, "btnComprovante"));
        EXPECT_EQ(controle<QComboBox>(j, "comboModo")->itemText(0), "Normal");
    });
}

TEST_F(GuardasGerenciador, GuiaDeRecolhimentoImpedeCancelarANotaDoAcerto)
{
    // The authorised demo NF-e as the entry NF-e of settlement 9201 of purchase order 9201.
    const qint64 id = idNFe("A");
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET origem = 'FE', tipo_documento = 0 WHERE id_nota_fiscal = :1"), {id});
    conn().execute(QStringLiteral("INSERT INTO korva_pec.acerto (id_acerto, id_ordem_compra_gado) VALUES (9201, 9201)"));
    conn().execute(QStringLiteral("INSERT INTO korva_pec.acerto_nota_fiscal (id_acerto, sequencial_nota_entrada)"
                                  " SELECT 9201, sequencial_nota FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"),
                   {id});
    auto ordem = [&](const std::function<void(TF_eDoc&)>& acao) {
        delete F_eDoc;
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarOrdemCompra(9201);
        EXPECT_FALSE(F_eDoc->V_ExistGuiaRecolhimento()) << "cleared on leaving";
    };
    struct Caso {
        const char* nome;
        int parametro;
        bool guia, exige;
    };
    // parametro -1: the company has no purchase-order parameter row.
    const QList<Caso> casos{
        {"sem guia", 1, false, false},
        {"guia, empresa nao exige", 0, true, false},
        {"guia, empresa sem parametros", -1, true, false},
        {"guia e empresa exige", 1, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute(QStringLiteral("DELETE FROM korva_pec.parametro_ordem_compra_gado WHERE codigo_empresa = 1"));
        if (c.parametro >= 0)
            conn().execute(QStringLiteral("INSERT INTO korva_pec.parametro_ordem_compra_gado (codigo_empresa, informar_guia_recolhimento)"
                                          " VALUES (1, :1)"),
                           {c.parametro});
        conn().execute(QStringLiteral("DELETE FROM korva_pec.ordem_compra_guia_rec_icms WHERE id_ordem_compra_gado = 9201"));
        if (c.guia)
            conn().execute(QStringLiteral("INSERT INTO korva_pec.ordem_compra_guia_rec_icms (id_ordem_compra_guia_rec_icms,"
                                          " id_ordem_compra_gado, numero_guia, valor) VALUES (9201, 9201, 'GNRE-1', 312.40)"));
        abre(id, [&](TF_eDoc& j) { EXPECT_EQ(j.V_ExistGuiaRecolhimento(), c.exige) << "the NF-e page"; });
        ordem([&](TF_eDoc& j) {
            EXPECT_EQ(j.V_ExistGuiaRecolhimento(), c.exige) << "the purchase order page";
            if (c.exige) {
                j.b_SelecionarTodosClick();   // an authorised NF-e comes unticked
                tui::dialogs().expect(MsgKind::Warning, "possui(em) Guia(s) de Recolhimento de ICMS vinculada(s)");
                EXPECT_THROW(j.verificaSelecaoCancelamento(j.selecionarNFe()), platform::db::Abort);
            }
        });
    }
}

} // namespace
