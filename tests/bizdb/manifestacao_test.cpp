// The manifestation package: the replies of events, the history it writes, the download
// states it leaves, and the SEFAZ situation of a key.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

namespace {

class PacoteMde : public korva::test::BizDbTest {
protected:
    QString chave(int id)
    {
        return conn().scalar("SELECT chave FROM korva_fis.mde_consultaretorno WHERE id_mde_consultaretorno = :1", {id}).toString();
    }
    void executa(const QString& chave, const QString& tipo, const QString& evento, const QString& justificativa = {},
                 int empresa = 1)
    {
        conn().execute("BEGIN korva_fis.pkg_mde.pr_executar_mde(:1, :2, :3, :4, :5, :6, :7); COMMIT; END;",
                       {empresa, tipo, chave, evento, justificativa, QString(), QStringLiteral("N")});
    }
    QString ultimoRetorno(const QString& chave)
    {
        return conn()
            .scalar("SELECT webservice_retorno FROM korva_nfe.historico_manifesto WHERE id_historico_manifesto ="
                    " (SELECT MAX(id_historico_manifesto) FROM korva_nfe.historico_manifesto WHERE chave_acesso = :1)",
                    {chave})
            .toString();
    }
    QString estado(const QString& chave)
    {
        return conn()
            .scalar("SELECT xml_download || xml_exportado || arquivo_xml_invalido || cienciaoperacao_confirmada"
                    " FROM korva_fis.mde_consultaretorno WHERE chave = :1 AND codigo_empresa = 1",
                    {chave})
            .toString();
    }
};

} // namespace

TEST_F(PacoteMde, EventosRespondemComoASefazEGravamOHistorico)
{
    const struct {
        int documento;
        const char* tipo;
        const char* evento;
        const char* justificativa;
        int empresa;
        const char* inicio;     // start of the reply
        const char* codigo;     // event recorded
    } casos[] = {
        {102, "NFE", "2", "", 1, "AUTORIZADA|135|", "2"},
        {102, "NFE", "2", "", 1, "REJEITADA|573|Duplicidade de evento", "2"},
        {102, "NFE", "1", "", 1, "AUTORIZADA|135|", "1"},
        {110, "NFE", "4", "curta", 1, "REJEITADA|596|", "4"},
        {110, "NFE", "4", "Operação cancelada pelo fornecedor", 1, "AUTORIZADA|", "4"},
        {104, "CTE", "1", "Frete cobrado em duplicidade", 1, "AUTORIZADA|135|Evento registrado e vinculado a CT-e", "X"},
        {105, "CTE", "1", "", 1, "REJEITADA|596|", "X"},
        {102, "NFE", "7", "", 1, "REJEITADA|489|", "7"},
        {102, "NFE", "2", "", 2, "REJEITADA|217|", "2"},
    };
    for (const auto& c : casos) {
        const QString k = chave(c.documento);
        executa(k, QString::fromLatin1(c.tipo), QString::fromLatin1(c.evento), QString::fromUtf8(c.justificativa), c.empresa);
        EXPECT_TRUE(ultimoRetorno(k).startsWith(QString::fromUtf8(c.inicio))) << c.documento << " " << c.evento << ": "
                                                                           << ultimoRetorno(k).toStdString();
        EXPECT_EQ(conn()
                      .scalar("SELECT tipo_evento FROM korva_nfe.historico_manifesto WHERE id_historico_manifesto ="
                              " (SELECT MAX(id_historico_manifesto) FROM korva_nfe.historico_manifesto WHERE chave_acesso = :1)",
                              {k})
                      .toString(),
                  QString::fromLatin1(c.codigo));
    }
    EXPECT_EQ(estado(chave(102)).right(1), QStringLiteral("S")) << "the authorised ciência is marked";
}

TEST_F(PacoteMde, DownloadLeODepositoDeDocumentosEDeixaOEstado)
{
    const struct {
        int documento;
        const char* antes;      // statement run before (may be empty)
        const char* estado;     // download, exported, invalid, ciência
    } casos[] = {
        {102, "", "NNNN"},                                                     // no ciência yet: nothing
        {102, "UPDATE korva_fis.mde_consultaretorno SET cienciaoperacao_confirmada = 'S' WHERE id_mde_consultaretorno = 102",
         "SSNS"},
        {107, "", "SNSS"},                                                     // the stored text is not XML
        {110, "UPDATE korva_fis.mde_xmlnfe SET arquivo_xml = NULL WHERE chave = (SELECT chave FROM"
              " korva_fis.mde_consultaretorno WHERE id_mde_consultaretorno = 110)",
         "SNNS"},                                                              // an empty text: downloaded, not exported
    };
    for (const auto& c : casos) {
        if (*c.antes)
            conn().execute(QString::fromUtf8(c.antes));
        executa(chave(c.documento), QStringLiteral("NFE"), QString());
        EXPECT_EQ(estado(chave(c.documento)), QString::fromLatin1(c.estado)) << c.documento;
    }
}

TEST_F(PacoteMde, SituacaoDaChaveEManifestoIndividual)
{
    const auto situacao = [&](const QString& empresa, const QString& k) {
        return conn().scalar("SELECT korva_fis.pkg_mde.fn_situacao_chave(:1, 'NFE', :2) vv_retorno FROM dual", {empresa, k}).toString();
    };
    EXPECT_EQ(situacao("1", chave(101)), QStringLiteral("AUTORIZADA"));
    EXPECT_EQ(situacao("1", chave(106)), QStringLiteral("CANCELADA"));
    EXPECT_EQ(situacao("2", chave(101)), QStringLiteral("NÃO LOCALIZADA"));
    EXPECT_EQ(situacao("1", QString(44, u'9')), QStringLiteral("NÃO LOCALIZADA"));

    conn().execute("BEGIN korva_fis.pkg_mde.manifesto_mde_individual(:1, :2, :3, :4, :5); COMMIT; END;",
                   {QStringLiteral("2"), QStringLiteral("NFE"), chave(102), QStringLiteral("1"), QString()});
    EXPECT_TRUE(ultimoRetorno(chave(102)).startsWith(QLatin1String("AUTORIZADA|")));
}
