// Two measures of the boletos, each the median of seven repetitions with its spread (the
// fastest and slowest repetition around it).
// The laser batch (TF_eDocImpressaoBoleto::B_ImpressaoLaserClick: title query, own
//    numbers, layout fill and instructions, one PDF of every page) of an invoice with 50 and
//    with 500 titles on the demo database. The 500 must take at most 11 times the 50.
//    The PDF writer alone on 50 and 500 copies of one page is printed beside it.
// One boleto drawn by the layout component on the report engine into a PDF, against the
//    same page (the same texts, lines and bars at the same places) painted with QPainter
//    straight into a QPdfWriter. The engine may cost at most 2 times the direct painting.
#include "bench/Medida.h"

#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "boletos/U_EdocImpressaoBoleto.h"
#include "boletos/gbBoleto.h"
#include "platform/db/Database.h"
#include "platform/report/Render.h"
#include "shell/U_KORVA.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Repeticoes = 7;

using bench::Medida;

Medida mede(const std::function<void()>& f)
{
    return bench::mede(Repeticoes, f);
}

void imprime(const char* nome, const Medida& m)
{
    std::printf("%-34s mediana %9.2f ms  (%.2f .. %.2f)\n", nome, m.mediana, m.menor, m.maior);
}

gb::TgbTitulo exemplo()
{
    gb::TgbTitulo t;
    t.Cedente.ContaBancaria.Banco.Codigo = QStringLiteral("237");
    t.Cedente.ContaBancaria.CodigoAgencia = QStringLiteral("0452");
    t.Cedente.ContaBancaria.DigitoAgencia = QStringLiteral("9");
    t.Cedente.ContaBancaria.NumeroConta = QStringLiteral("0098765");
    t.Cedente.CodigoCedente = QStringLiteral("0098765");
    t.Cedente.Nome = QStringLiteral("FRIGORIFICO VALE VERDE LTDA");
    t.Carteira = QStringLiteral("09");
    t.NossoNumero = QStringLiteral("00000000042");
    t.DataVencimento = QDate(2026, 3, 10);
    t.DataDocumento = QDate(2026, 2, 8);
    t.DataProcessamento = QDateTime(QDate(2026, 2, 8), QTime(10, 0));
    t.ValorDocumento = 980.55;
    t.NumeroDocumento = QStringLiteral("5002-1");
    t.Sacado.Nome = QStringLiteral("ACOUGUE SAO JORGE LTDA");
    t.Sacado.NumeroCPFCGC = QStringLiteral("001347258000121");
    t.Sacado.Endereco = {QStringLiteral("AV. PAULISTA, 900"), {}, QStringLiteral("BELA VISTA"), QStringLiteral("SAO PAULO"),
                         QStringLiteral("SP"), QStringLiteral("01310100")};
    t.Instrucoes << QStringLiteral("Após o vencimento cobrar multa de R$ 19,61.") << QStringLiteral("Sujeito a Protesto após 5 dias do Vencimento.");
    return t;
}

// The page of the layout painted item by item with QPainter, as a hand-written boleto would be.
void pintaDireto(const platform::report::Page& pagina, const QString& arquivo)
{
    QPdfWriter pdf(arquivo);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(720);
    QPainter p(&pdf);
    const double k = 720.0 / 25.4;
    for (const platform::report::PageItem& it : pagina.items) {
        const QRectF r(it.rect.x() * k, it.rect.y() * k, it.rect.width() * k, it.rect.height() * k);
        switch (it.kind) {
        case platform::report::PageItem::Kind::Text: {
            QFont f(it.font.family);
            f.setPointSizeF(it.font.pointSize);
            f.setBold(it.font.bold);
            p.setFont(f);
            p.drawText(r, Qt::TextDontClip, it.text);
            break;
        }
        case platform::report::PageItem::Kind::Rect:
            if (it.fill.isValid()) p.fillRect(r, it.fill);
            if (it.frame) p.drawRect(r);
            break;
        case platform::report::PageItem::Kind::Line:
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case platform::report::PageItem::Kind::Image:
            p.drawImage(r, it.image);
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;

    // One boleto: engine against direct painting.
    const gb::TgbTitulo t = exemplo();
    const platform::report::Document modelo = t.Documento();
    const Medida motor = mede([&] { t.GravaPdf(dir.filePath(QStringLiteral("motor.pdf"))); });
    const Medida direto = mede([&] { pintaDireto(modelo.pages.front(), dir.filePath(QStringLiteral("direto.pdf"))); });
    imprime("um boleto, motor de relatórios", motor);
    imprime("a mesma página, QPainter direto", direto);
    std::printf("razão motor / direto: %.2f (limite 2)\n\n", motor.mediana / direto.mediana);

    // Context for the batch: the PDF writer alone on 50 and 500 copies of the page.
    std::vector<Medida> escrita;
    for (int n : {50, 500}) {
        platform::report::Document lote;
        for (int i = 0; i < n; ++i) lote.pages.push_back(modelo.pages.front());
        escrita.push_back(mede([&] { platform::report::writePdf(lote, dir.filePath(QStringLiteral("paginas.pdf"))); }));
        imprime(n == 50 ? "escrita do PDF, 50 páginas" : "escrita do PDF, 500 páginas", escrita.back());
    }
    std::printf("razão da escrita 500 / 50: %.2f\n\n", escrita[1].mediana / escrita[0].mediana);

    // The laser batch on the demo database.
    const QString arquivo = dir.filePath(QStringLiteral("boletos.db"));
    bizdb::createDemoDatabase(arquivo, {QStringLiteral("bench-k"), QStringLiteral("bench-o"), QStringLiteral("bench-r"), QStringLiteral("bench-s")});
    auto conn = bizdb::open(arquivo);
    conn->session().user = QStringLiteral("KORVA");
    conn->session().uid = 1;
    bizdb::setSessionCompany(*conn, 1);
    conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    platform::db::Database db(QStringLiteral("Data_Base"));
    db.adopt(conn.get());
    boleto::acoesArquivo().imprime = [](const QString&) { return true; };
    boleto::acoesArquivo().abre = [](const QString&) { return true; };
    // Bradesco's range is widened for the run.
    conn->execute(QStringLiteral("UPDATE korva_fin.conta_corrente SET nosso_numero_fim = NULL WHERE sequencial_conta_corrente = 12"));

    std::vector<Medida> lotes;
    for (int titulos : {50, 500}) {
        conn->startTransaction();
        conn->execute(QStringLiteral("DELETE FROM korva_fin.relacionamento_titulo_receber WHERE sequencial_nota_saida = 9002"));
        for (int i = 0; i < titulos; ++i) {
            const int seq = 100000 + titulos * 1000 + i;
            conn->execute(QStringLiteral(
                              "INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, numero_titulo,"
                              " parcela, data_emissao, data_vencimento, valor, desconto, multa, mora_diaria, codigo_banco, id_especie_cobranca,"
                              " codigo_indice) VALUES (:1, 1, 212, :2, '001', TRUNC(SYSDATE), TRUNC(SYSDATE) + :3, :4, 0, 2, 0.33, 237, 11, 1)"),
                          {seq, QStringLiteral("5002-%1").arg(i + 1), 28 + i % 60, 100.0 + i});
            conn->execute(QStringLiteral("INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber,"
                                         " sequencial_nota_saida) VALUES (:1, 9002)"),
                          {seq});
        }
        conn->commit();
        LimpaClausulaIn(9);
        InsereClausulaIn(9, 9002);
        TF_eDocImpressaoBoleto janela(nullptr);
        lotes.push_back(mede([&] { janela.B_ImpressaoLaserClick(); }));
        imprime(titulos == 50 ? "lote laser, 50 boletos" : "lote laser, 500 boletos", lotes.back());
    }
    std::printf("razão 500 / 50: %.2f (limite 11)\n", lotes[1].mediana / lotes[0].mediana);
    return 0;
}
