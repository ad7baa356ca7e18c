/*
 * Decides, from a bank, its file layout and a payment modality code, what a payment editor should
 * show and fill in, and hands the answer back as data; no control or record is touched here.
 * MostraFormaLancamento finds the bank's tab and lets that bank's function fill a Layout, while
 * banks 41, 637 and 756 share the table-driven ListaBanco. PreparaCampos and
 * EfeitosFormaLancamento return ordered lists of field values for the same code. Codes are
 * compared as text, and one code can open different pages in different banks, so groups are kept
 * per bank.
 */
#include "payables/regras/DespachoModalidade.h"

namespace Despacho {

bool EmLista(const QString& codigo, const QString& lista)
{
    // Entries of the list are trimmed, the code is not: "05" is found in "01, 05", "5" is not. An
    // empty list splits into one empty entry, so an empty code is found in it; a caller with an
    // optional list must test for that first.
    const QStringList codigos = lista.split(u',');
    for (const QString& c : codigos)
        if (c.trimmed() == codigo) return true;
    return false;
}

const QList<AbaBanco>& AbasBanco()
{
    // The last number ties a tab to a file layout: 0 fits any, 1 any but "CNAB 240", 2 only that
    // one, which is why bank 237 has two rows. Tab names must stay distinct, since
    // MostraFormaLancamento finds the pages control again by tab name. The list is static, so the
    // returned reference stays valid after the call.
    static const QList<AbaBanco> abas = {
        {1, "TabBrasil", "pgFormaLancBB", 0},
        {33, "TabSantander", "pgFormaLancSantander", 0},
        {41, "tabBanrisul", "pgcBanrisulTipoDocumentos", 0},
        {237, "TabBradesco", "PageControl2", 1},
        {237, "TabBradescoCNAB240", "pgFormaLancBradesco", 2},
        {341, "TabItau", "pgFormaLancItau", 0},
        {356, "TabReal", "pgFormaLancReal", 0},
        {399, "TabHSBC", "PageControl3", 0},
        {409, "TabUnibanco", "pgFormaLancUnb", 0},
        {745, "TabCitibank", "pgFormaLancCtb", 0},
        {637, "tabSofisa", "pgcSofisaTipoDocumentos", 0},
        {756, "TbSSicoob", "PgCSicoob", 0},
    };
    return abas;
}

bool EhCnab240(const QString& leiautePagfor) { return leiautePagfor == QLatin1String("CNAB 240"); }

QString AbaDoBanco(int banco, const QString& leiautePagfor)
{
    for (const AbaBanco& a : AbasBanco()) {
        // For bank 237 with "CNAB 240" the first row is skipped through its 1 and the second gives
        // TabBradescoCNAB240; with other layout text, even empty, the first row wins. A bank
        // without a row gives an empty string.
        if (a.banco != banco) continue;
        if (a.leiaute == 1 && EhCnab240(leiautePagfor)) continue;
        if (a.leiaute == 2 && !EhCnab240(leiautePagfor)) continue;
        return QString::fromLatin1(a.aba);
    }
    return {};
}

// Makes one page active and hides the others listed. pagina must be one of daPaginas, or all the
// listed pages end up hidden. Pages outside the list get no entry, and a later assignment to
// abaVisivel overrides this one, which the code 11 branches of brasil and real rely on.
void Layout::mostraPagina(const QString& pagina, const QStringList& daPaginas)
{
    paginaAtiva = pagina;
    for (const QString& p : daPaginas) abaVisivel[p] = (p == pagina);
}

namespace {

void favorecido(Layout& l, const QString& nome, bool nomeVisivel, const QString& dados, bool dadosVisivel)
{
    l.visivel[nome] = nomeVisivel;
    l.visivel[dados] = dadosVisivel;
}

void habilita(Layout& l, const QStringList& nomes, bool on)
{
    for (const QString& n : nomes) l.habilitado[n] = on;
}

// The position of a list is the index of the option it governs: with the lists "13, 30, 31" and
// "19, 28" and code 19, option 0 gets false and option 1 gets true. A list inserted in the middle
// therefore moves the options after it.
void opcoes(Layout& l, const QString& grupo, const QString& codigo, const QStringList& listasPorOpcao)
{
    for (int i = 0; i < listasPorOpcao.size(); ++i) l.opcoes.append({grupo, i, EmLista(codigo, listasPorOpcao.at(i))});
}

// ---------------------------------------------------------------- Banco do Brasil
void brasil(const Instrucao& in, Layout& l)
{
    const QStringList pags = {"TabCreditoCCBB", "TabDupBancariaBB", "TabTributoBB"};
    const QString& c = in.codigo;
    const QStringList tributo = {"pnlDataExercicioBB", "pnlParcelaTributoBB", "pnlReceitaTributoBB",
                                 "pnlValorOutrasEntidadesBB", "pnlIeTributoBB", "pnlDividaAtivaTributoBB"};
    if (EmLista(c, "01, 02, 03, 04, 05, 10")) {
        l.mostraPagina("TabCreditoCCBB", pags);
        favorecido(l, "pnlFavorecidoBB", true, "pnlDadosFavorecidoBB", true);
    } else if (EmLista(c, "30, 31")) {
        l.mostraPagina("TabDupBancariaBB", pags);
        favorecido(l, "pnlFavorecidoBB", true, "pnlDadosFavorecidoBB", true);
        l.montaGrade = true;
    } else if (c == "11") {
        l.mostraPagina("TabDupBancariaBB", pags);
        // Must come after mostraPagina, which has just hidden this tab. With pagamentoFgts 1 the
        // tab and pnlFGTSBB are shown beside TabDupBancariaBB; with 0 they stay hidden and
        // FINALIDADE_DOC becomes 98.
        l.abaVisivel["TabTributoBB"] = in.pagamentoFgts == 1;
        favorecido(l, "pnlFavorecidoBB", true, "pnlDadosFavorecidoBB", false);
        l.visivel["pnlFGTSBB"] = in.pagamentoFgts == 1;
        for (const QString& p : tributo) l.visivel[p] = false;
        l.visivel["pnlTipoServicoTributoBB"] = false;
        if (in.pagamentoFgts == 0) l.campo("FINALIDADE_DOC", "98");
        l.montaGrade = true;
    } else if (EmLista(c, "16, 17, 18, 21, 22, 23, 24")) {
        l.mostraPagina("TabTributoBB", pags);
        favorecido(l, "pnlFavorecidoBB", false, "pnlDadosFavorecidoBB", false);
        l.visivel["pnlFGTSBB"] = false;
        l.visivel["pnlTipoServicoTributoBB"] = false;
        // The panels below are set for both outcomes, so nothing lingers from the code chosen
        // before: 16 leaves pnlDataExercicioBB and pnlValorOutrasEntidadesBB on, while 22 adds
        // pnlParcelaTributoBB, pnlIeTributoBB and pnlDividaAtivaTributoBB.
        l.visivel["pnlDataExercicioBB"] = true;
        l.visivel["pnlParcelaTributoBB"] = EmLista(c, "22, 23, 24");
        l.visivel["pnlReceitaTributoBB"] = c == "18";
        l.visivel["pnlValorOutrasEntidadesBB"] = EmLista(c, "16, 17, 18, 22, 23, 24");
        l.visivel["pnlIeTributoBB"] = EmLista(c, "21, 22, 23, 24");
        l.visivel["pnlDividaAtivaTributoBB"] = EmLista(c, "22, 23, 24");
        l.legenda["lblExercicioBB"] = c == "16"   ? QStringLiteral("Exercício (DDMMAAAA)")
                                      : c == "21" ? QStringLiteral("Exercício (MMAAAA) / N° Parcela")
                                                  : QStringLiteral("Exercício (MMAAAA)");
    }
    // From here on the settings are made for every code, even one that no branch above took. Codes
    // 02 and 10 lock the payee's branch and account fields, and 10 locks the bank code as well.
    l.habilitado["dbeCodBancoForn"] = c != "10";
    habilita(l, {"dbAgFornBB", "dbDigAgFornBB", "dbCcFornBB", "dbDigCcFornBB"}, !EmLista(c, "02, 10"));
    l.opcoes.append({"rgTipoServicoBB", 0, c != "05"});
    l.habilitado["rgTipoServicoDupBB"] = !EmLista(c, "30, 31");
    l.visivel["pnlTipoServPagBB"] = c != "04";
    l.visivel["ckPagFGTSBB"] = c == "11";
}

// ---------------------------------------------------------------- Santander
void santander(const Instrucao& in, Layout& l)
{
    const QStringList pags = {"TabCreditoCCSantander", "TabDupBancariaSantander", "TabTributoSantander",
                              "TabIpvaSantander", "TabContasTributosComCodigoBarrasSantander"};
    const QString& c = in.codigo;
    const QString legenda = in.legendaSantander;
    // Written to the Layout once, at the end, so the panel is on only for 01, 03, 05, 10 and 20.
    // That last write also replaces the false that MostraFormaLancamento entered before the call.
    bool observacao = false;
    auto credito = [&] {
        l.mostraPagina("TabCreditoCCSantander", pags);
        l.legenda["TabCreditoCCSantander"] = legenda;
        favorecido(l, "pnlFavorecidoSantander", true, "pnlDadosFavorecidoSantander", true);
    };
    if (c == "01") {
        credito();
        l.visivel["pnlFGTSSantander"] = false;
        for (const char* p : {"pnlTipoContaSantander", "pnlCamaraCompensacaoSantander", "pnlTipoServicoSantander"})
            l.visivel[p] = true;
        observacao = true;
    } else if (EmLista(c, "03, 05, 10, 20")) {
        credito();
        l.visivel["pnlFGTSSantander"] = false;
        l.visivel["pnlTipoContaSantander"] = false;
        l.visivel["pnlCamaraCompensacaoSantander"] = false;
        l.visivel["pnlTipoServicoSantander"] = true;
        observacao = true;
    } else if (c == "35") {
        credito();
        l.visivel["pnlTipoContaSantander"] = false;
        l.visivel["pnlCamaraCompensacaoSantander"] = false;
        l.visivel["pnlTipoServicoSantander"] = true;
    } else if (c == "11") {
        l.mostraPagina("TabContasTributosComCodigoBarrasSantander", pags);
        l.legenda["TabContasTributosComCodigoBarrasSantander"] = legenda;
        favorecido(l, "pnlFavorecidoSantander", true, "pnlDadosFavorecidoSantander", true);
        l.ajustaTributo = "B";
        // Here 98 is set whatever pagamentoFgts says; in brasil and real the value for code 11
        // depends on that flag.
        l.campo("FINALIDADE_DOC", "98");
        l.montaGrade = true;
    } else if (EmLista(c, "16, 17, 18, 22, 23, 24")) {
        l.mostraPagina("TabTributoSantander", pags);
        l.legenda["TabTributoSantander"] = QStringLiteral("Tributos e Impostos SEM código de barras - ") + legenda;
        favorecido(l, "pnlFavorecidoSantander", false, "pnlDadosFavorecidoSantander", false);
        l.visivel["pnlFGTSSantander"] = false;
        l.visivel["pnlDataExercicioSantander"] = true;
        l.visivel["pnlTipoServicoTributoSantander"] = true;
        for (const char* p : {"pnlParcelaTributoSantander", "pnlIeTributoSantander", "pnlDividaAtivaTributoSantander"})
            l.visivel[p] = EmLista(c, "22, 23, 24");
        l.visivel["pnlReceitaTributoSantander"] = c == "18";
        l.visivel["pnlValorOutrasEntidadesSantander"] = EmLista(c, "16, 17, 18");
        l.legenda["lblExercicioSantander"] = EmLista(c, "16, 18") ? QStringLiteral("Exercício (\"DDMMAAAA\")")
                                                                  : QStringLiteral("Exercício (\"MMAAAA\")");
        // Only 16 and 17 decide this field: 16 enables it and 17 disables it. For 18, 22, 23 and
        // 24 no entry is made.
        if (c == "16" || c == "17") habilita(l, {"lblReferenciaTributoSantander", "dbeReferenciaTributoSantander"}, c == "16");
    } else if (EmLista(c, "25, 26, 27")) {
        l.mostraPagina("TabIpvaSantander", pags);
        l.legenda["TabIpvaSantander"] = QStringLiteral("Tributos e Impostos SEM código de barras - ") + legenda;
        favorecido(l, "pnlFavorecidoSantander", false, "pnlDadosFavorecidoSantander", false);
    } else if (EmLista(c, "30, 31")) {
        l.mostraPagina("TabDupBancariaSantander", pags);
        l.legenda["TabDupBancariaSantander"] = legenda;
        favorecido(l, "pnlFavorecidoSantander", true, "pnlDadosFavorecidoSantander", true);
        l.montaGrade = true;
    }
    // The bank can be chosen only when the code is not 01 and codigoFavorecido is 0: code 03 with
    // 0 enables both controls, code 03 with 12 disables them.
    habilita(l, {"dbeCodBancoFornSantander", "psqBancoSantander1"}, c != "01" && in.codigoFavorecido == 0);
    l.visivel["pnlObservacao"] = observacao;
}

// ---------------------------------------------------------------- Itaú and Bradesco CNAB 240
void tributoItauBradesco(const QString& sufixo, const QString& pagamento, const QString& c, Layout& l)
{
    // Builds a control name from a stem and the bank's suffix: "pnlIeTributo" with "Itau" gives
    // "pnlIeTributoItau". pagamento comes in whole because its names follow no common pattern: one
    // caller passes "pnlCodigoPagamento", without a suffix, the other
    // "pnlCodigoPagamentoBradesco".
    auto p = [&](const char* nome) { return QString::fromLatin1(nome) + sufixo; };
    l.visivel[p("pnlDataExercicio")] = EmLista(c, "16, 17, 18, 22");
    l.visivel[p("pnlParcelaTributo")] = c == "22";
    l.visivel[p("pnlReceitaTributo")] = c == "18";
    l.visivel[p("pnlValorOutrasEntidades")] = EmLista(c, "16, 17, 18");
    l.visivel[p("pnlIeTributo")] = c == "22";
    l.visivel[p("pnlDividaAtivaTributo")] = c == "22";
    l.visivel[p("pnlHonorario")] = c == "22";
    l.visivel[pagamento] = c == "16";
    l.visivel[p("pnlTipoServicoTributo")] = EmLista(c, "16, 17, 18, 22");
    l.visivel[p("pnlNumReferencia")] = c == "16";
    l.legenda[p("lblExercicio")] = EmLista(c, "16, 18") ? QStringLiteral("Exercício (DDMMAAAA)")
                                                        : QStringLiteral("Exercício (MMAAAA)");
}

// Closing step of itau and bradescoCnab, run for every code after the page has been chosen. It
// locks the account fields for 02 and 10, then sets nine service options from nine lists, some of
// which differ by bank. Code 30 turns on options 2 and 8 for both banks; code 06 does the same
// with itau set, but only option 8 without it.
void fechaItauBradesco(const QString& sufixo, bool itau, const QString& c, Layout& l)
{
    QStringList conta;
    for (const char* n : {"dbAgForn", "dbDigAgForn", "dbCcForn", "dbDigCcForn", "lblAgForn", "lblDigAgForn",
                          "lblContaForn", "lblDigContaForn"})
        conta << QString::fromLatin1(n) + sufixo;
    habilita(l, conta, !EmLista(c, "02, 10"));
    const QString base = "01, 02, 03, 10, 41";
    opcoes(l, QStringLiteral("rgTipoServico") + sufixo, c,
           {"01, 02, 03, 05, 10, 41", base,
            itau ? "01, 02, 03, 05, 06, 07, 10, 13, 30, 31, 41, 43" : "01, 02, 03, 05, 10, 30, 31, 41, 43",
            itau ? "16, 17, 18, 19, 21, 22, 25, 27, 28, 29" : "16, 17, 18, 19, 21, 22, 25, 27",
            itau ? "01, 02, 03, 10, 41, 60" : "01, 02, 03, 10, 41, 04", "01, 02, 03, 05, 10, 41", base, base,
            itau ? "01, 02, 03, 05, 06, 07, 10, 13, 30, 31, 41, 43" : "01, 02, 03, 05, 06, 10, 30, 31, 41, 43"});
    // Code 13 turns on options 0 and 1 with itau set, and only option 1 without it.
    opcoes(l, QStringLiteral("rgTipoServicoDup") + sufixo, c,
           {itau ? "13, 30, 31" : "30, 31", "13, 30, 31", "19, 28"});
}

void itau(const Instrucao& in, Layout& l)
{
    const QStringList pags = {"TabCreditoCCItau", "TabDupBancariaItau", "TabTributoItau", "TabIpvaItau", "tbPIX"};
    const QString& c = in.codigo;
    if (EmLista(c, "01, 02, 03, 05, 06, 07, 10, 41, 43, 60")) {
        l.mostraPagina("TabCreditoCCItau", pags);
        favorecido(l, "pnlFavorecidoItau", true, "pnlDadosFavorecidoItau", true);
    } else if (EmLista(c, "13, 19, 28, 30, 31")) {
        l.mostraPagina("TabDupBancariaItau", pags);
        favorecido(l, "pnlFavorecidoItau", true, "pnlDadosFavorecidoItau", true);
        l.visivel["pnlPagadorItau"] = EmLista(c, "30, 31");
        l.montaGrade = true;
    } else if (EmLista(c, "16, 17, 18, 22")) {
        l.mostraPagina("TabTributoItau", pags);
        // Taxes keep the payee's name panel here and hide only the bank data; brasil, santander
        // and real hide both.
        favorecido(l, "pnlFavorecidoItau", true, "pnlDadosFavorecidoItau", false);
        tributoItauBradesco("Itau", "pnlCodigoPagamento", c, l);
    } else if (EmLista(c, "25, 27")) {
        l.mostraPagina("TabIpvaItau", pags);
        favorecido(l, "pnlFavorecidoItau", true, "pnlDadosFavorecidoItau", false);
    } else if (c == "45" || c == "47") {
        // The PIX codes set their pages by hand instead of through mostraPagina, so
        // TabCreditoCCItau gets no entry and paginaAtiva is left as it was. Code 45 enables the
        // key controls and 47 the QR code text, never both.
        l.abaVisivel["tbPIX"] = true;
        for (const char* p : {"TabDupBancariaItau", "TabTributoItau", "TabIpvaItau"}) l.abaVisivel[p] = false;
        habilita(l, {"cxTipoChave", "memoChave"}, c == "45");
        l.habilitado["memoQRCode"] = c == "47";
        l.campo("FINALIDADE_DOC", "20");
    }
    fechaItauBradesco("Itau", true, c, l);
}

void bradescoCnab(const Instrucao& in, Layout& l)
{
    // The names act as lookup keys, so "TabIpvaBradeco" has to be spelled the same way here and in
    // the branch that shows it; with two spellings mostraPagina would hide that page along with
    // the others.
    const QStringList pags = {"TabCreditoCCBradesco", "TabDupBancariaBradesco", "TabTributoBradesco",
                              "TabIpvaBradeco", "TabContasTributosComCodigoBarras", "TabPix"};
    const QString& c = in.codigo;
    if (EmLista(c, "01, 02, 03, 04, 05, 10, 41, 43")) {
        l.mostraPagina("TabCreditoCCBradesco", pags);
        favorecido(l, "pnlFavorecidoBradesco", true, "pnlDadosFavorecidoBradesco", true);
    } else if (c == "11") {
        l.mostraPagina("TabContasTributosComCodigoBarras", pags);
        favorecido(l, "pnlFavorecidoBradesco", true, "pnlDadosFavorecidoBradesco", true);
        l.ajustaTributo = "B";
    } else if (EmLista(c, "19, 30, 31")) {
        l.mostraPagina("TabDupBancariaBradesco", pags);
        favorecido(l, "pnlFavorecidoBradesco", true, "pnlDadosFavorecidoBradesco", true);
        l.montaGrade = true;
    } else if (EmLista(c, "16, 17, 18, 22")) {
        l.mostraPagina("TabTributoBradesco", pags);
        favorecido(l, "pnlFavorecidoBradesco", true, "pnlDadosFavorecidoBradesco", false);
        tributoItauBradesco("Bradesco", "pnlCodigoPagamentoBradesco", c, l);
    } else if (EmLista(c, "25, 27")) {
        l.mostraPagina("TabIpvaBradeco", pags);
        favorecido(l, "pnlFavorecidoBradesco", true, "pnlDadosFavorecidoBradesco", false);
    }
    // No group above contains 45 or 47, so this separate test works as one more branch.
    // mostraPagina turns TabPix back on after MostraFormaLancamento has switched it off.
    if (c == "45" || c == "47") {
        l.mostraPagina("TabPix", pags);
        habilita(l, {"cxDBRG_tipo_chave_pix", "DBM_chave_pix"}, c == "45");
        l.habilitado["DBM_pix_qrcode"] = c == "47";
        l.campo("FINALIDADE_DOC", "01");
    }
    fechaItauBradesco("Bradesco", false, c, l);
}

// ---------------------------------------------------------------- Real, Unibanco, Citibank
void real(const Instrucao& in, Layout& l)
{
    const QStringList pags = {"TabCreditoCCReal", "TabDupBancariaReal", "TabTributoReal", "TabIpvaReal"};
    const QString& c = in.codigo;
    const QStringList tributo = {"pnlDataExercicio", "pnlParcelaTributoReal", "pnlIeTributoReal",
                                 "pnlDividaAtivaTributoReal", "pnlReceitaTributoReal", "pnlValorOutrasEntidadesReal",
                                 "pnlTipoServicoTributoReal"};
    if (EmLista(c, "01, 02, 03, 10, 20")) {
        l.mostraPagina("TabCreditoCCReal", pags);
        favorecido(l, "pnlFavorecidoReal", true, "pnlDadosFavorecidoReal", true);
        l.visivel["pnlDataExercicio"] = false;
        l.visivel["pnlFGTSReal"] = false;
    } else if (EmLista(c, "41, 43")) {
        l.mostraPagina("TabCreditoCCReal", pags);
        favorecido(l, "pnlFavorecidoReal", true, "pnlDadosFavorecidoReal", true);
    } else if (c == "11") {
        l.mostraPagina("TabDupBancariaReal", pags);
        l.abaVisivel["TabTributoReal"] = in.pagamentoFgts == 1;
        favorecido(l, "pnlFavorecidoReal", true, "pnlDadosFavorecidoReal", false);
        l.visivel["pnlFGTSReal"] = in.pagamentoFgts == 1;
        for (const QString& p : tributo) l.visivel[p] = false;
        if (in.pagamentoFgts == 0) l.campo("FINALIDADE_DOC", "98");
        l.montaGrade = true;
    } else if (EmLista(c, "16, 17, 18, 19, 22, 23, 24")) {
        l.mostraPagina("TabTributoReal", pags);
        favorecido(l, "pnlFavorecidoReal", false, "pnlDadosFavorecidoReal", false);
        l.visivel["pnlFGTSReal"] = false;
        l.visivel["pnlTipoServicoTributoReal"] = true;
        // Code 19 opens the tax page but is in none of the lists below, so of these panels only
        // pnlTipoServicoTributoReal stays on for it.
        l.visivel["pnlDataExercicio"] = EmLista(c, "16, 17, 18, 22, 23, 24");
        for (const char* p : {"pnlParcelaTributoReal", "pnlIeTributoReal", "pnlDividaAtivaTributoReal"})
            l.visivel[p] = EmLista(c, "22, 23, 24");
        l.visivel["pnlReceitaTributoReal"] = c == "18";
        l.visivel["pnlValorOutrasEntidadesReal"] = EmLista(c, "16, 17, 18");
        l.legenda["lblExercicio"] = EmLista(c, "16, 18") ? QStringLiteral("Exercício (\"DDMMAAAA\")")
                                                         : QStringLiteral("Exercício (\"MMAAAA\")");
        if (c == "16" || c == "17") habilita(l, {"lblReferenciaTributo", "dbeReferenciaTributo"}, c == "16");
    } else if (EmLista(c, "25, 26, 27")) {
        l.mostraPagina("TabIpvaReal", pags);
        favorecido(l, "pnlFavorecidoReal", false, "pnlDadosFavorecidoReal", false);
    } else if (EmLista(c, "30, 31")) {
        l.mostraPagina("TabDupBancariaReal", pags);
        favorecido(l, "pnlFavorecidoReal", true, "pnlDadosFavorecidoReal", true);
        l.montaGrade = true;
    }
    // These settings are made for every code and match EfeitosFormaLancamento: for 27, whose panel
    // is hidden, it fills NUMERO_PARCELA_NOTIFICACAO itself, and for 02 and 10, whose account
    // fields are locked below, it empties them.
    l.visivel["pnlParcelaIpvaReal"] = c != "27";
    habilita(l, {"dbeCodBancoFornReal", "psqBancoReal1"}, c != "01");
    habilita(l, {"dbCcFornReal", "dbDigCcFornReal"}, !EmLista(c, "02, 10"));
    l.habilitado["rgTipoServicoDupReal"] = !EmLista(c, "30, 31");
    l.visivel["ckPagFGTSReal"] = c == "11";
}

// Codes are grouped differently here: 05, 06 and 07 open the tax page, where brasil and santander
// open the credit page for 05. A group copied from another bank would therefore open the wrong
// page.
void unibanco(const Instrucao& in, Layout& l)
{
    const QStringList pags = {"TabCreditoCCUnb", "TabDupBancariaUnb", "TabTributoUnb"};
    const QString& c = in.codigo;
    if (EmLista(c, "01, 02, 03, 04")) {
        l.mostraPagina("TabCreditoCCUnb", pags);
        favorecido(l, "pnlFavorecidoUnb", true, "pnlDadosFavorecidoUnb", true);
    } else if (EmLista(c, "30, 31")) {
        l.mostraPagina("TabDupBancariaUnb", pags);
        favorecido(l, "pnlFavorecidoUnb", true, "pnlDadosFavorecidoUnb", true);
        l.montaGrade = true;
    } else if (EmLista(c, "05, 06, 07")) {
        l.mostraPagina("TabTributoUnb", pags);
        favorecido(l, "pnlFavorecidoUnb", true, "pnlDadosFavorecidoUnb", false);
        for (const char* p : {"pnlDataExercicioUnb", "pnlValorOutrasEntidadesUnb", "pnlTipoServicoTributoUnb"})
            l.visivel[p] = true;
        for (const char* p : {"pnlFGTSUnb", "pnlParcelaTributoUnb", "pnlIeTributoUnb", "pnlDividaAtivaTributoUnb"})
            l.visivel[p] = false;
        l.visivel["pnlTipoDocumentoTribUnb"] = c == "07";
        l.legenda["lblExercicioUnb"] = c == "07" ? QStringLiteral("Exercício (AAAAMM)") : QStringLiteral("Exercício (AAAAMMDD)");
        habilita(l, {"lblReferenciaTributoUnb", "dbeReferenciaTributoUnb"}, c != "05");
    }
    l.visivel["pnlReceitaTributoUnb"] = c == "05";
    l.visivel["psqCodPagGPSUnb"] = c == "07";
    l.opcoes.append({"rgCamaraCompensacaoUnb", 2, c == "01"});
    for (int i = 0; i < 4; ++i) l.opcoes.append({"rgTipoServicoUnb", i, EmLista(c, "01, 02")});
    // The six service options split by code: 01 and 02 get options 0 to 3, 04 gets 4 and 5, and so
    // does an empty code. Any other code turns all six off.
    for (int i = 4; i < 6; ++i) l.opcoes.append({"rgTipoServicoUnb", i, c == "04" || c.isEmpty()});
}

void citibank(const Instrucao& in, Layout& l)
{
    const QStringList pags = {"TabCreditoCCCtb", "TabDupBancariaCtb"};
    const QString& c = in.codigo;
    bool credito = false;
    // Codes have three digits here and are compared as text, so "71" would match nothing.
    if (EmLista(c, "071, 072, 073, 083")) {
        l.mostraPagina("TabCreditoCCCtb", pags);
        credito = true;
    } else if (c == "081") {
        l.mostraPagina("TabDupBancariaCtb", pags);
        l.montaGrade = true;
    }
    if (EmLista(c, "071, 072, 073, 081, 083")) favorecido(l, "pnlFavorecidoCtb", true, "pnlDadosFavorecidoCtb", true);
    l.visivel["pnlFilialCCCtb"] = c == "073";
    // True for the four codes of the credit page, but not for 081, although 081 shows the same
    // payee panels.
    l.saidaFilialCitibank = credito;
}

// ---------------------------------------------------------------- Bradesco Pagfor
void pagfor(const Instrucao& in, Layout& l)
{
    const QStringList pags = {"TabSheet_cc", "TabSheet_doc", "TabSheet_terceiro", "TabSheet_ChequeOp", "TabDDA"};
    const QString& c = in.codigo;
    // An empty legenda makes no caption entry, which is how code 02 leaves the caption of
    // TabSheet_ChequeOp alone.
    auto pagina = [&](const char* p, const QString& legenda) {
        l.mostraPagina(p, pags);
        if (!legenda.isEmpty()) l.legenda[p] = legenda;
    };
    if (c == "01") {
        pagina("TabSheet_cc", QStringLiteral("Crédito em Conta Corrente"));
        // Proposed only for a new instruction, like CAMPO_LIVRE for code 07 below, so an existing
        // one keeps its stored value.
        if (in.novo) l.campo("TIPO_DOCUMENTO", "05");
    } else if (c == "02") {
        pagina("TabSheet_ChequeOp", {});
    } else if (c == "03") {
        pagina("TabSheet_doc", QStringLiteral("DOC - Documento de Ordem de Crédito"));
    } else if (c == "05") {
        pagina("TabSheet_cc", QStringLiteral("Crédito em Conta Corrente Real Time"));
    } else if (c == "07") {
        pagina("TabSheet_doc", QStringLiteral("TED CIP"));
        if (in.novo) l.campo("CAMPO_LIVRE", "C");
    } else if (c == "08") {
        pagina("TabSheet_doc", QStringLiteral("TED STR"));
    } else if (c == "31") {
        l.abaVisivel["TabSheet_terceiro"] = true;
        for (const char* p : {"TabSheet_cc", "TabSheet_doc", "TabSheet_ChequeOp"}) l.abaVisivel[p] = false;
    } else if (c == "30") {
        pagina("TabDDA", QStringLiteral("Rastreamento de Titulos (DDA)"));
        // Needs a known supplier bank other than 237: 341 shows the panel, 0 and 237 hide it.
        l.visivel["Panel14"] = in.codigoBancoFornecedor > 0 && in.codigoBancoFornecedor != 237;
    }
    // Only ever switches the pages on; for 01 the value the Layout started with remains. A code
    // that no branch took also passes here and gets the pages shown.
    if (c != "01") l.paginasVisivel = true;
}

} // namespace

// Starts from an empty Layout, finds the tab and lets one bank function add to it. A bank with a
// tab but no case, such as 399, comes back with its tab, its pages and the two hidden defaults; a
// bank not in the table gets the defaults alone. Nothing outside the returned value changes, so it
// can be run again whenever the code changes.
Layout MostraFormaLancamento(const Instrucao& i)
{
    Layout l;
    l.aba = AbaDoBanco(i.banco, i.leiaute);
    for (const AbaBanco& a : AbasBanco())
        if (l.aba == QLatin1String(a.aba)) l.paginas = QString::fromLatin1(a.paginas);
    // These two defaults come before the switch so that a bank's function can override them:
    // santander may turn pnlObservacao on and bradescoCnab TabPix. Set after the switch, they
    // would undo that.
    l.abaVisivel["TabPix"] = false;
    l.visivel["pnlObservacao"] = false;
    switch (i.banco) {
    case 1: brasil(i, l); break;
    case 33: santander(i, l); break;
    case 341: itau(i, l); break;
    case 356: real(i, l); break;
    case 409: unibanco(i, l); break;
    case 237:
        if (EhCnab240(i.leiaute))
            bradescoCnab(i, l);
        else
            pagfor(i, l);
        break;
    case 41:
    case 637:
    case 756: {
        // ListaBanco builds a Layout of its own and l is dropped, so the tab name and the two
        // defaults have to be carried over into b.
        Layout b = ListaBanco(i, {});
        b.aba = l.aba;
        b.visivel.insert("pnlObservacao", false);
        b.abaVisivel.insert("TabPix", false);
        b.preparaListaBanco = true;
        return b;
    }
    case 745: citibank(i, l); break;
    default: break;
    }
    return l;
}

// ---------------------------------------------------------------- Banrisul, Sofisa, Sicoob

namespace {

// Describes one of the three banks that share ListaBanco: its control names and the code groups
// that open each page. The rows in banco3 are filled by position, so a field inserted here must be
// inserted at the same place in all three. Code 11 has no group, since ListaBanco tests it
// directly for the tributoBarra page.
struct Banco3 {
    const char* paginas;
    const char* credito;
    const char* boleto;
    const char* tributoBarra;
    const char* tributo;
    // Empty when the bank has no PIX page. It must not be null, because ListaBanco reads its first
    // character.
    const char* pix;
    const char* favorecido;
    const char* camara;
    // ListaBanco tests the groups in this order, with code 11 between B and D: A opens credito, B
    // boleto, D tributo and E pix. A code in two groups would go to the first.
    QString grupoA, grupoB, grupoD, grupoE;
    QString referencia[6];
    const char* lblExercicio;
    const char* edtExercicio;
};

const Banco3& banco3(int banco)
{
    // Code 45 sits in the credit group here, so PIX shares the credit page and both pix and grupoE
    // stay empty; sofisa below has a page and a group of its own for 45 and 47.
    static const Banco3 banrisul{"pgcBanrisulTipoDocumentos", "tabBanrisulContaCorrente", "tabBanrisulTT",
                                 "tabBanrisulContasTributosComCodigoBarras", "tabBanrisulTributo", "",
                                 "PnlBanrisulFavorecido", "rgpBanrisulCamaraCompensacao",
                                 "01, 03, 05, 10, 41, 43, 45", "20, 30, 31", "16, 17, 18", "",
                                 {"lblBanrisulTributoNumeroReferencia", "edtBanrisulTributoNumeroReferencia",
                                  "lblBanrisulTributoCodPagamento", "edtBanrisulTributoCodPagamento",
                                  "btnBanrisulTributoCodPagamento", "ettBanrisulTributoCodPagamento"},
                                 "LblExercicioBanrisul", "edtExercicioBanrisul"};
    static const Banco3 sofisa{"pgcSofisaTipoDocumentos", "tabSofisaContaCorrente", "tabSofisaTT",
                               "tabSofisaContasTributosComCodigoBarras", "tabSofisaTributo", "tabSofisaPIX",
                               "pnlSofisaFavorecido", "rgpSofisaCamaraCompensacao",
                               "01, 03, 04, 05, 41, 43, 44, 50, 70", "30, 31",
                               "16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27", "45, 47",
                               {"lblSofisaTributoNumeroReferencia", "edtSofisaTributoNumeroReferencia",
                                "lblSofisaTributoCodPagamento", "edtSofisaTributoCodPagamento",
                                "btnSofisaTributoCodPagamento", "ettSofisaTributoCodPagamento"},
                               "LblExercicioSofisa", "edtExercicioSofisa"};
    static const Banco3 sicoob{"PgCSicoob", "TbSCreditoCCSicoob", "TbSDupBancariaSicoob",
                               "TbSContasTributosComCodigoBarrasSicoob", "TbSTributoSicoob", "",
                               "PnlFavorecidoCPF_CNPJSicoob", "cxDBRadioGroup28", "01, 03, 05, 41, 43", "30, 31",
                               "16, 17, 18", "",
                               {"Label310", "DBEdit189", "Label320", "Edt_CodigoPagamentoSicoob",
                                "SpBCodigoPagamentoSicoob", "DBText25"},
                               "LblExercicioSicoob", "DBEditExercicioSicoob"};
    // Any bank other than 41 and 637 gets the sicoob row, so a new bank sent to ListaBanco would
    // use those controls until it has a row and a test here.
    return banco == 41 ? banrisul : banco == 637 ? sofisa : sicoob;
}

} // namespace

Layout ListaBanco(const Instrucao& in, const QString& modalidadeAnterior)
{
    (void)modalidadeAnterior;
    Layout l;
    const Banco3& b = banco3(in.banco);
    const QString& c = in.codigo;
    l.paginas = b.paginas;
    // Everything starts hidden, and ativa later switches on the pages control and one page. A code
    // in no group therefore leaves no page visible, and no page remains from the code chosen
    // before.
    l.paginasVisivel = false;
    QStringList pags = {b.credito, b.boleto, b.tributoBarra, b.tributo};
    if (*b.pix) pags << b.pix;
    for (const QString& p : pags) l.abaVisivel[p] = false;
    l.visivel[b.favorecido] = true;
    if (in.banco == 41 && in.novo) {
        l.campo("CODIGO_COMPENSACAO", QVariant());
        l.campo("TIPO_CHAVE", QVariant());
    }
    auto ativa = [&](const char* p) {
        l.paginasVisivel = true;
        l.paginaAtiva = p;
        l.abaVisivel[p] = true;
    };
    if (EmLista(c, b.grupoA)) {
        ativa(b.credito);
        l.habilitado[b.camara] = true;
        l.saidaBancoCredito = in.codigoBancoFornecedor > 0;
        if (in.banco == 41) {
            const bool pix = c == "45";
            habilita(l, {"pnlBanrisulPix", "ckb_Banrisul_tipo_chave_pix", "ckb_Banrisul_tipo_conta_pix",
                         "edt_Banrisul_chave_pix"},
                     pix);
            habilita(l, {"edtBanrisulBancoFornecedor", "edtBanrisulAgenciaFornecedor", "edtBanrisulDigitoAgenciaFornecedor",
                         "edtBanrisulContaCorrenteFornecedor", "edtBanrisulDigitoContaCorrenteFornecedor",
                         "btnBanrisulBancoFornecedor"},
                     true);
            // Replaces the true set above: for bank 41 the choice stays open only for 01 and 10,
            // the two codes of its group without a fixed value below.
            l.habilitado[b.camara] = !EmLista(c, "03, 05, 41, 43, 45");
            if (in.editando) {
                if (EmLista(c, "03, 05")) l.campo("CODIGO_COMPENSACAO", "700");
                if (EmLista(c, "41, 43")) l.campo("CODIGO_COMPENSACAO", "018");
                if (pix) l.campo("CODIGO_COMPENSACAO", "009");
            }
        } else {
            const QString fixos = in.banco == 637 ? "03, 41, 43, 44" : "03, 41, 43";
            if (EmLista(c, fixos)) {
                l.habilitado[b.camara] = false;
                // Writes the fixed code only while an existing record is edited; for a new one
                // PreparaCampos supplies the same values, 700 for 03 and 018 for the others.
                if (in.editando && !in.novo) l.campo("CODIGO_COMPENSACAO", c == "03" ? "700" : "018");
            } else {
                // Codes with a free choice, such as 01, ask for the field to be emptied, whatever
                // editando and novo say.
                l.campo("CODIGO_COMPENSACAO", QVariant());
            }
        }
    } else if (EmLista(c, b.grupoB)) {
        ativa(b.boleto);
        l.montaGrade = true;
        l.saidaBancoBoleto = true;
    } else if (c == "11") {
        ativa(b.tributoBarra);
        l.ajustaTributo = "B";   // "L" when the page's own layout group says so (the editor decides)
    } else if (EmLista(c, b.grupoD)) {
        ativa(b.tributo);
        for (const QString& r : b.referencia) l.visivel[r] = c == "16";
        l.visivel[b.favorecido] = false;
        l.legenda[b.lblExercicio] = EmLista(c, "16, 18") ? QStringLiteral("Exercício (DDMMAAAA)") : QStringLiteral("Exercício (MMAAAA)");
        // The length follows the caption: DDMMAAAA takes 8 characters and MMAAAA 6.
        l.tamanhoMaximo[b.edtExercicio] = EmLista(c, "16, 18") ? 8 : 6;
    } else if (!b.grupoE.isEmpty() && EmLista(c, b.grupoE)) {
        ativa(b.pix);
        habilita(l, {"ckb_Sofisa_tipo_chave_pix", "edt_Sofisa_chave_pix"}, c == "45");
        l.habilitado["edt_sofisa_pix_qrcode"] = c == "47";
        l.campo("FINALIDADE_DOC", "01");
    }
    return l;
}

// Collects in r.campos what to write when the modality of a new instruction is chosen; an existing
// one gets a result without entries. The list must be applied in order, because a field can occur
// twice and the last entry counts: for credit codes TIPO_CONTRIBUINTE is first 2 and then null,
// while tax codes keep the 2. A null QVariant clears the field. vazio must be callable, since the
// credit branch asks it whether a field is empty.
Preparacao PreparaCampos(const Instrucao& in, const QString& anterior, int tipoChaveIndice,
                         const std::function<bool(const QString&)>& vazio)
{
    Preparacao r;
    QList<QPair<QString, QVariant>>& f = r.campos;
    if (!in.novo) return r;
    auto limpa = [&](std::initializer_list<const char*> nomes) {
        for (const char* n : nomes) f.append({QString::fromLatin1(n), QVariant()});
    };
    auto poe = [&](const char* nome, const QVariant& v) { f.append({QString::fromLatin1(nome), v}); };
    const QString& c = in.codigo;
    const int banco = in.banco;
    poe("TIPO_PESSOA_FAVORECIDO", "F");
    poe("TIPO_CONTRIBUINTE", 2);
    if (in.codigoBancoFornecedor == 0) limpa({"CODIGO_BANCO_FORNECEDOR"});

    // These lists are separate from the groups in banco3, so a new modality has to be considered
    // in both: there it chooses the page, here the fields that are emptied or preset.
    const QString credito = banco == 41 ? "01, 03, 10, 41, 43, 45" : banco == 637 ? "01, 03, 05, 41, 43, 44, 50, 70" : "01, 03, 05, 41, 43";
    const QString boleto = banco == 41 ? "20, 30, 31" : "30, 31";
    const QString tributo = banco == 637 ? "16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27" : "16, 17, 18";
    const QString blocos[] = {"LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3", "LINHA_DIGITAVEL_BLOCO4"};
    auto limpaBlocosDatas = [&] {
        for (const QString& b : blocos) f.append({b, QVariant()});
        limpa({"DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO"});
    };
    if (EmLista(c, credito)) {
        limpa({"CODIGO_BARRA_BOLETO"});
        limpaBlocosDatas();
        limpa({"ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL", "INDICATIVO_FORMA_PAGAMENTO",
               "CODIGO_RECEITA_TRIBUTO", "NUMERO_REFERENCIA_TRIBUTO", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE",
               "NOME_CONTRIBUINTE", "EXERCICIO", "VALOR_OUTRAS_ENTIDADES", "CODIGO_PARAMETRO_PAG_INSS",
               "DESCRICAO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS", "VALOR_DOCUMENTO"});
        const QString contas = banco == 41 ? "01, 10, 03, 41, 43, 45" : banco == 637 ? "01, 03, 05, 41, 43, 44" : "01, 03, 05, 41, 43";
        r.limpaCodBarra = true;
        // The barcode type is cleared only when coming from a code outside the account group:
        // going from 30 to 01 clears it; going from 03 to 01, or having no earlier code, does not.
        if (!anterior.isEmpty() && !EmLista(anterior, contas)) {
            limpa({"ID_TIPO_CODBAR"});
            r.limpaTipoCodBar = true;
        }
        r.fechaGrade = true;
        // Banrisul keeps defaults already filled; Sofisa and Sicoob always set them.
        auto padrao = [&](const char* nome, const char* valor) {
            if (banco != 41 || vazio(QString::fromLatin1(nome))) poe(nome, valor);
        };
        padrao("FINALIDADE_TED", "5");
        padrao("FINALIDADE_DOC", "20");
        padrao("COMP_TIPO_SERVICO", "01");
        if (vazio(QStringLiteral("INDICATIVO_FORMA_PAGAMENTO"))) poe("INDICATIVO_FORMA_PAGAMENTO", "01");
        const QString fixos = banco == 41 ? "03, 41, 43, 10" : banco == 637 ? "03, 41, 43, 44" : "03, 41, 43";
        r.camara = 1;
        // For bank 41, code 03 gives camara 0 and 700, code 10 gives camara 0 and 018, and code 01
        // keeps camara 1 and empties the field.
        if (EmLista(c, fixos)) {
            r.camara = 0;
            poe("CODIGO_COMPENSACAO", c == "03" ? "700" : "018");
        } else {
            limpa({"CODIGO_COMPENSACAO"});
        }
        if (banco == 41 && c == "45") {
            // 45 is not in fixos, so the field has just been listed as cleared; this entry comes
            // later and therefore prevails.
            poe("CODIGO_COMPENSACAO", "009");
            // With an index of 4 or more the bank and account fields keep their content; a lower
            // one, -1 included, empties them along with the key.
            if (tipoChaveIndice < 4)
                limpa({"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                       "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR", "TIPO_CHAVE", "CHAVE_PIX"});
            limpa({"PIX_QRCODE"});
            limpaBlocosDatas();
            r.pixDoFornecedor = true;
        }
        r.guardaModalidade = true;
    } else if (EmLista(c, boleto)) {
        limpa({"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED", "INDICATIVO_FORMA_PAGAMENTO", "ID_FGTS",
               "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL", "CODIGO_RECEITA_TRIBUTO",
               "NUMERO_REFERENCIA_TRIBUTO", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE", "NOME_CONTRIBUINTE", "EXERCICIO",
               "VALOR_OUTRAS_ENTIDADES", "CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS",
               "DESCRICAO_PARAMETRO_PAG_INSS", "CODIGO_BARRA_BOLETO"});
        limpaBlocosDatas();
        poe("FINALIDADE_DOC", "3");
        r.guardaModalidade = true;
    } else if (EmLista(c, tributo)) {
        limpa({"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED", "INDICATIVO_FORMA_PAGAMENTO",
               "CODIGO_BARRA_BOLETO"});
        limpaBlocosDatas();
        limpa({"ID_TIPO_CODBAR", "VALOR_DOCUMENTO"});
        // Only 16 keeps the reference number and the INSS fields; 17 and 18, for instance, empty
        // them.
        if (c != "16") limpa({"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS",
                              "DESCRICAO_PARAMETRO_PAG_INSS"});
        poe("FINALIDADE_DOC", "3");
        r.limpaTipoCodBar = r.fechaGrade = r.limpaCodBarra = true;
        r.guardaModalidade = true;
    } else if (banco == 637 && EmLista(c, "45, 47")) {
        limpa({"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
               "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR", "TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE"});
        limpaBlocosDatas();
    }
    return r;
}

} // namespace Despacho

namespace Despacho {

// Lists, in order, the field values that follow from the modality; a later entry for the same
// field has to win. poe adds an entry in any case, novo only for a new instruction, so an existing
// record is not reset to defaults. Bank 1 with code 18 gives a new instruction FINALIDADE_DOC 20,
// then 98, then CODIGO_RECEITA_TRIBUTO 6106 and VALOR_RECEITA_BRUTA_ACUMULADA 0, and an existing
// one an empty list.
QList<QPair<QString, QVariant>> EfeitosFormaLancamento(const Instrucao& in, int item)
{
    QList<QPair<QString, QVariant>> f;
    auto poe = [&](const char* nome, const QVariant& v) { f.append({QString::fromLatin1(nome), v}); };
    auto novo = [&](const char* nome, const QVariant& v) {
        if (in.novo) poe(nome, v);
    };
    auto limpaContribuinte = [&] {
        poe("TIPO_CONTRIBUINTE", QVariant());
        poe("ID_CONTRIBUINTE", QVariant());
    };
    auto semConta = [&] {
        // Writes empty text, where limpaContribuinte writes a null value; a QVariant keeps the two
        // apart.
        poe("CONTA_CORRENTE_FORNECEDOR", QString(""));
        poe("DIGITO_CONTA_FORNECEDOR", QString(""));
    };
    auto darfSimples = [&](const char* finalidade) {
        novo("FINALIDADE_DOC", finalidade);
        novo("CODIGO_RECEITA_TRIBUTO", "6106");
        novo("VALOR_RECEITA_BRUTA_ACUMULADA", 0);
    };
    const QString& c = in.codigo;
    switch (in.banco) {
    case 1:   // Banco do Brasil
        novo("FINALIDADE_DOC", "20");
        if (EmLista(c, "01, 03")) limpaContribuinte();
        else if (c == "02") semConta(), limpaContribuinte();
        else if (c == "04") poe("FINALIDADE_DOC", "30"), limpaContribuinte();
        else if (c == "05") novo("FINALIDADE_DOC", "20");
        else if (c == "18") darfSimples("98");
        else if (EmLista(c, "11, 16, 17, 21, 22, 23, 24, 30, 31")) novo("FINALIDADE_DOC", "98");
        break;
    case 356:   // Real
        novo("TIPO_CONTRIBUINTE", 2);
        novo("FINALIDADE_DOC", "20");
        if (EmLista(c, "01, 03, 41, 43")) limpaContribuinte();
        else if (EmLista(c, "02, 10")) semConta(), limpaContribuinte();
        else if (c == "11") novo("FINALIDADE_DOC", in.pagamentoFgts == 0 ? "98" : "22");
        else if (c == "18") darfSimples("22");
        else if (EmLista(c, "16, 17, 22, 23, 24, 25")) novo("FINALIDADE_DOC", "22");
        else if (c == "26") poe("FINALIDADE_DOC", "22");
        else if (c == "27") poe("FINALIDADE_DOC", "22"), poe("NUMERO_PARCELA_NOTIFICACAO", "5");
        else if (c == "30") poe("FINALIDADE_DOC", "98");
        else if (c == "31") poe("FINALIDADE_DOC", "98"), limpaContribuinte();
        // The taxes are paid without a payee.
        if (item >= 5 && item <= 14) {
            poe("RAZAO_SOCIAL_FAVORECIDO", QString(""));
            poe("TIPO_PESSOA_FAVORECIDO", QString(""));
        }
        break;
    case 409:   // Unibanco, with its own codes
        novo("CODIGO_COMPENSACAO", "5");
        // Separate tests instead of a chain, because one code can meet several: for a new
        // instruction 02 lists CODIGO_COMPENSACAO 5, the two emptied contributor fields,
        // FINALIDADE_DOC 2 and CODIGO_BANCO_FORNECEDOR 409.
        if (EmLista(c, "01, 02, 03, 04, 30, 31")) limpaContribuinte();
        if (EmLista(c, "01, 02")) novo("FINALIDADE_DOC", "2");
        if (c == "03") poe("FINALIDADE_DOC", QString(""));
        if (c == "04") novo("FINALIDADE_DOC", "7");
        if (EmLista(c, "02, 03, 04")) poe("CODIGO_BANCO_FORNECEDOR", 409);
        if (c == "31") poe("FINALIDADE_DOC", "9");
        if (EmLista(c, "05, 06, 07")) poe("TIPO_CONTRIBUINTE", "1"), poe("FINALIDADE_DOC", "6");
        if (c == "05") novo("CODIGO_RECEITA_TRIBUTO", "6106");
        break;
    case 745:   // Citibank: the branch only for the administrative cheque
        poe("FINALIDADE_DOC", QVariant());
        poe("CODIGO_COMPENSACAO", QVariant());
        // Emptied, on existing instructions too, for every code except 073, the one for which
        // citibank shows pnlFilialCCCtb.
        if (c != "073") poe("CODIGO_FILIAL", QVariant());
        break;
    case 341:   // Itaú
        novo("TIPO_CONTRIBUINTE", 2);
        novo("FINALIDADE_DOC", "20");
        // Repeats 20 through poe, so that an existing instruction changed to PIX gets it too.
        if (EmLista(c, "45, 47")) poe("FINALIDADE_DOC", "20");   // PIX purpose "Fornecedores"
        break;
    case 33:   // Santander
        novo("FINALIDADE_DOC", "20");
        if (c == "01") poe("CODIGO_COMPENSACAO", "000");
        else if (c == "03") poe("CODIGO_COMPENSACAO", "700");
        break;
    case 237:   // Bradesco: Pagfor's account credit takes no instruction text
        // The break inside leaves the switch early, so the defaults below apply only to CNAB 240.
        if (!EhCnab240(in.leiaute)) {
            if (c == "01") poe("INSTRUCAO", QVariant());
            break;
        }
        novo("TIPO_CONTRIBUINTE", 2);
        novo("FINALIDADE_DOC", "01");
        // fechaItauBradesco locks the account fields for 02; emptying them here keeps an earlier
        // account from staying in fields the user can't edit.
        if (c == "02") {
            for (const char* n : {"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"})
                poe(n, QVariant());
        }
        break;
    default:
        break;
    }
    return f;
}

} // namespace Despacho
