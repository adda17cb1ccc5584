/*
 * Builds and drives the main TEF demonstration window. It has a narrow left column with operator
 * and customer messages, a QR code or PIN-pad picture, the print-out and a log; in config mode it
 * adds a print-preview column and two pages, configuration and operation, switched by a button.
 * The window owns the core in fNucleo and hands itself to it as the screen. Every user action runs
 * through Guardar into the core's Guardado, and the core calls back the Exibir and Focar methods
 * to show sale state, totals, payments, prints and previews. Settings move between the controls
 * and the core's Config through AjustesConfiguracao, keyed by object names, and AoMostrar, run
 * after the first show, decides the final layout.
 */
#include "frPrincipal.h"

#include "frConfiguraSerial.h"
#include "frIncluirPagamento.h"

#include "posprinter/OvraPosPrinter.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Width of the window outside config mode, fixed by the constructor.
constexpr int kLarguraEstreita = 340;
// "config" adds the preview's column, between the print-out area and the pages: half the printer's
// dots across (an 80 mm paper's 576 dots in 288 picture elements), its scroll bar and frame.
constexpr int kLarguraPreview = preview::kLargura80mm / 2;
// The preview width plus 24 for the scroll bar and the frame.
constexpr int kLarguraColunaPreview = kLarguraPreview + 24;
constexpr int kAltura = 611;
// The columns' places: the narrow column, then (in "config") the preview's, then the pages. The pages
// never get narrower than the payments grid needs to show its columns whole, with its frame and a
// vertical scroll bar; the preview narrows first, and folds away when too narrow to show a receipt.
constexpr int kMargem = 8;
constexpr int kMargemInferior = 7;
// The left column starts at 8 and is 326 wide, ending at 334, so the second column starts at 345.
constexpr int kXSegundaColuna = 345;
constexpr int kLarguraPaginas = 753 + 60;
// Below this width Dispor hides the preview column entirely.
constexpr int kLarguraMinimaPreview = 160;
// The wide window's minimum leaves out the preview column and its gap: 345 + 813 + 8 = 1166.
constexpr int kLarguraLarga = kXSegundaColuna + kLarguraColunaPreview + kMargem + kLarguraPaginas + kMargem;
constexpr int kLarguraMinimaLarga = kXSegundaColuna + kLarguraPaginas + kMargem;
// Target side of the QR code picture; ExibirQRCode rounds it down to a whole number of pixels per
// module.
constexpr int kLadoQRCode = 270;
constexpr const char* kSite = "https://brelvo.example/quendo";

// Each helper creates a control under pai with the object name that ConfigParaControles and
// ControlesParaConfig look up with findChild, so these names must match the settings table.
QComboBox* Combo(QWidget* pai, const char* nome) {
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    return c;
}

QLineEdit* Texto(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    return e;
}

QCheckBox* Marca(QWidget* pai, const char* nome, const char* texto) {
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(nome);
    return c;
}

// The range clamps any value later set from the configuration.
QSpinBox* Numero(QWidget* pai, const char* nome, int minimo, int maximo) {
    auto* s = new QSpinBox(pai);
    s->setObjectName(nome);
    s->setRange(minimo, maximo);
    return s;
}

// Builds a 70-high group box holding one bold, centred, wrapped label, which is handed back
// through rotulo so the caller can set its text.
QGroupBox* Painel(QWidget* pai, const char* nome, const char* titulo, QLabel*& rotulo,
                  const char* nomeRotulo) {
    auto* g = new QGroupBox(titulo, pai);
    g->setObjectName(nome);
    g->setFixedHeight(70);
    rotulo = new QLabel(g);
    rotulo->setObjectName(nomeRotulo);
    rotulo->setAlignment(Qt::AlignCenter);
    rotulo->setWordWrap(true);
    QFont f = rotulo->font();
    f.setBold(true);
    rotulo->setFont(f);
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(4, 2, 4, 2);
    l->addWidget(rotulo);
    return g;
}

// Height reserved above the pages for the status bar, which is drawn 4 shorter, leaving a gap.
constexpr int kAlturaBarra = 44;

} // namespace

// The window's pictures are compiled into the GUI library; a static library's resources register
// only when asked, or the linker drops them and the PIN pad's picture stays blank.
static void RegistrarRecursos() {
    Q_INIT_RESOURCE(quendo);
}

// The columns, status bar and pages are all created before Dispor lays them out and before the
// core exists, because ConfigParaControles needs every named control in place. The window starts
// fixed at 340 by 611.
TfrmTefConfig::TfrmTefConfig(TInteracao& interacao, const TArgumentos& argumentos,
                             const std::string& arquivoConfiguracao, const std::string& arquivoVenda,
                             platform::MainThreadHandOff* despacho, QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    RegistrarRecursos();
    setObjectName("frmTefConfig");
    setWindowTitle("Brelvo TEF API");
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    setPalette(p);
    setAutoFillBackground(true);
    setFixedSize(kLarguraEstreita, kAltura);

    fEsquerda = CriarColunaEsquerda();
    fColunaPreview = CriarColunaPreview();
    // The preview column stays hidden until Dispor finds room for it in the wide layout.
    fColunaPreview->hide();
    fDireita = new QWidget(this);
    fDireita->setObjectName("pDireita");
    fBarraStatus = CriarBarraStatus();
    fPaginas = new QTabWidget(fDireita);
    fPaginas->setObjectName("pgPrincipal");
    fPaginas->addTab(CriarPaginaConfiguracao(), "Configuração");
    fPaginas->addTab(CriarPaginaOperacao(), "Operação");
    // Pages change only through the switch button, which activates and releases what they need.
    fPaginas->tabBar()->hide();
    Dispor();

    // AoMostrar starts this timer in action modes. It fires once, 300 ms later, and runs the
    // core's step for the mode after the window is shown.
    fTimer = new QTimer(this);
    fTimer->setObjectName("tmrParaExecutarOpcaoDaDllAposShow");
    fTimer->setSingleShot(true);
    fTimer->setInterval(300);
    connect(fTimer, &QTimer::timeout, this, [this] {
        Guardar([this] {
            fTimer->stop();
            fNucleo->Acoes().ExecutarAcaoDoModo();
        });
    });

    // Escape clicks the operation button only while it is shown and enabled, which happens once
    // AtualizarBotaoOperacao gives it a Cancelar or Liberar caption.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] {
        Guardar([this] {
            if (fBotaoOperacao->isVisible() && fBotaoOperacao->isEnabled())
                fBotaoOperacao->click();
        });
    });

    // Guardar dereferences fNucleo, so nothing may call it before this line; the slots connected
    // above run only later.
    fNucleo = std::make_unique<TQuendoApp>(interacao, *this, argumentos, arquivoConfiguracao, arquivoVenda,
                                           despacho);
    ConfigParaControles();
    // At creation the status reads as a finished sale, without a saved file.
    ExibirStatusVenda(EstadoTelaVenda(fNucleo->Demonstracao().StatusVenda()));
    // ProcurarPortas keeps the port text that ConfigParaControles just set, while filling in the
    // ports it found.
    if (fNucleo->ModoConfig())
        Guardar([this] { ProcurarPortas(); });
}

TfrmTefConfig::~TfrmTefConfig() = default;

// From top to bottom: messages, hidden until ExibirMensagens has text; the QR code, hidden; the
// PIN-pad picture; the operation button, hidden; the print-out caption and area; the log; and the
// link strip. The QR code, PIN pad and print-out share the spare height, and the log stays 209
// high.
QWidget* TfrmTefConfig::CriarColunaEsquerda() {
    auto* coluna = new QWidget(this);
    coluna->setObjectName("pEsquerda");
    auto* v = new QVBoxLayout(coluna);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);

    fAreaMensagens = new QWidget(coluna);
    fAreaMensagens->setObjectName("pMensagens");
    auto* m = new QVBoxLayout(fAreaMensagens);
    m->setContentsMargins(0, 0, 0, 0);
    fPainelOperador =
        Painel(fAreaMensagens, "pMensagemOperador", "Mensagem Operador", fMsgOperador, "lMensagemOperador");
    fPainelCliente =
        Painel(fAreaMensagens, "pMensagemCliente", "Mensagem Cliente", fMsgCliente, "lMensagemCliente");
    m->addWidget(fPainelOperador);
    m->addWidget(fPainelCliente);
    fAreaMensagens->hide();
    QPalette branco = fAreaMensagens->palette();
    branco.setColor(QPalette::WindowText, Qt::white);
    fAreaMensagens->setPalette(branco);
    v->addWidget(fAreaMensagens);

    fQRCode = new QLabel(coluna);
    fQRCode->setObjectName("imgQRCode");
    fQRCode->setAlignment(Qt::AlignCenter);
    fQRCode->setMinimumHeight(kLadoQRCode);
    fQRCode->hide();
    v->addWidget(fQRCode, 1);

    fPinPad = new QLabel(coluna);
    fPinPad->setObjectName("imgPinPad");
    fPinPad->setAlignment(Qt::AlignCenter);
    // The picture is read from the resources that RegistrarRecursos registered.
    fPinPad->setPixmap(QPixmap(":/quendo/pinpad.xpm"));
    v->addWidget(fPinPad, 1);

    fBotaoOperacao = new QPushButton(coluna);
    fBotaoOperacao->setObjectName("btOperacao");
    fBotaoOperacao->hide();
    connect(fBotaoOperacao, &QPushButton::clicked, this,
            [this] { Guardar([this] { fNucleo->Demonstracao().ClicarBotaoOperacao(); }); });
    v->addWidget(fBotaoOperacao);

    // The caption reads "Status" until ExibirImpressao retitles it for print output.
    fCaptionImpressao = new QLabel("Status", coluna);
    fCaptionImpressao->setObjectName("lImpressao");
    QPalette branco2 = fCaptionImpressao->palette();
    branco2.setColor(QPalette::WindowText, Qt::white);
    fCaptionImpressao->setPalette(branco2);
    v->addWidget(fCaptionImpressao);
    fImpressao = new QPlainTextEdit(coluna);
    fImpressao->setObjectName("mImpressao");
    fImpressao->setReadOnly(true);
    fImpressao->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed-width font with no wrapping keeps receipt columns aligned.
    fImpressao->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    v->addWidget(fImpressao, 1);

    fLog = new QPlainTextEdit(coluna);
    fLog->setObjectName("mLog");
    fLog->setReadOnly(true);
    fLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    fLog->setFixedHeight(209);
    v->addWidget(fLog);

    // A white link on a black strip; activating it opens the address through QDesktopServices.
    auto* site = new QLabel(QString("<a href=\"%1\" style=\"color:white\">%1</a>").arg(kSite), coluna);
    site->setObjectName("lSite");
    site->setFixedHeight(20);
    site->setAlignment(Qt::AlignCenter);
    site->setAutoFillBackground(true);
    QPalette preto = site->palette();
    preto.setColor(QPalette::Window, Qt::black);
    site->setPalette(preto);
    QFont f = site->font();
    f.setBold(true);
    site->setFont(f);
    connect(site, &QLabel::linkActivated, this,
            [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });
    v->addWidget(site);
    return coluna;
}

// The preview label sits in a scroll area that resizes it to the area's width, and the picture is
// pinned top-centre. The vertical bar is always shown; its width is part of the 24 added to the
// column width.
QWidget* TfrmTefConfig::CriarColunaPreview() {
    auto* coluna = new QWidget(this);
    coluna->setObjectName("pPreview");
    auto* v = new QVBoxLayout(coluna);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* titulo = new QLabel("Visualização da Impressão", coluna);
    titulo->setObjectName("lPreview");
    QPalette branco = titulo->palette();
    branco.setColor(QPalette::WindowText, Qt::white);
    titulo->setPalette(branco);
    v->addWidget(titulo);
    fRolagemPreview = new QScrollArea(coluna);
    fRolagemPreview->setObjectName("saPreview");
    // Narrowed on a small screen, the paper scrolls sideways.
    fRolagemPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fRolagemPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fRolagemPreview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    fPreview = new QLabel;
    fPreview->setObjectName("imgPreview");
    fPreview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    fRolagemPreview->setWidget(fPreview);
    fRolagemPreview->setWidgetResizable(true);
    v->addWidget(fRolagemPreview, 1);
    return coluna;
}

// The TEF group and the printer group sit side by side. For settings stored as a position, a combo
// item's index is the stored value, so each list's fill order must follow its enum or option
// table.
QWidget* TfrmTefConfig::CriarPaginaConfiguracao() {
    auto* pagina = new QWidget;
    pagina->setObjectName("tsConfiguracao");
    auto* h = new QHBoxLayout(pagina);

    auto* tef = new QGroupBox("TEF", pagina);
    auto* ft = new QFormLayout(tef);
    cbxGP = Combo(tef, "cbxGP");
    for (int i = 0; i < kQuantidadeTiposTEF; ++i)
        cbxGP->addItem(OvraNome(static_cast<TOvraTEFAPITipo>(i)));
    cbxQRCode = Combo(tef, "cbxQRCode");
    for (const char* o : kOpcoesQRCode)
        cbxQRCode->addItem(o);
    edLog = Texto(tef, "edLog");
    cbxImpressaoViaCliente = Combo(tef, "cbxImpressaoViaCliente");
    for (const char* o : kOpcoesViaCliente)
        cbxImpressaoViaCliente->addItem(o);
    cbxTransacaoPendente = Combo(tef, "cbxTransacaoPendente");
    for (const char* o : kOpcoesTransacaoPendente)
        cbxTransacaoPendente->addItem(o);
    cbxTransacaoPendenteInicializacao = Combo(tef, "cbxTransacaoPendenteInicializacao");
    for (const char* o : kOpcoesPendenteInicializacao)
        cbxTransacaoPendenteInicializacao->addItem(o);
    ft->addRow("Gerenciador Padrão", cbxGP);
    ft->addRow("QR Code", cbxQRCode);
    ft->addRow("Arquivo de Log", edLog);
    ft->addRow("Via do Cliente", cbxImpressaoViaCliente);
    ft->addRow("Transação Pendente", cbxTransacaoPendente);
    ft->addRow("Pendentes na Inicialização", cbxTransacaoPendenteInicializacao);
    cbAutoAtendimento = Marca(tef, "cbAutoAtendimento", "Terminal de Auto atendimento");
    cbImprimirViaReduzida = Marca(tef, "cbImprimirViaReduzida", "Imprimir Via Reduzida");
    cbConfirmarAutomaticamente =
        Marca(tef, "cbConfirmarAutomaticamente", "Confirmar Transação Automaticamente");
    cbSuportaDesconto = Marca(tef, "cbSuportaDesconto", "Suporta Desconto");
    cbSuportaSaque = Marca(tef, "cbSuportaSaque", "Suporta Saque");
    cbExibirRastro = Marca(tef, "cbExibirRastro", "Exibir Rastro");
    for (QCheckBox* c : {cbAutoAtendimento, cbImprimirViaReduzida, cbConfirmarAutomaticamente,
                         cbSuportaDesconto, cbSuportaSaque, cbExibirRastro})
        ft->addRow(c);
    edRazaoSocial = Texto(tef, "edRazaoSocial");
    edRegistro = Texto(tef, "edRegistro");
    edAplicacao = Texto(tef, "edAplicacao");
    edVersao = Texto(tef, "edVersao");
    edEstabRazaoSocial = Texto(tef, "edEstabRazaoSocial");
    edEstabCNPJ = Texto(tef, "edEstabCNPJ");
    ft->addRow("Software House", edRazaoSocial);
    ft->addRow("CNPJ Software House", edRegistro);
    ft->addRow("Aplicação", edAplicacao);
    ft->addRow("Versão", edVersao);
    ft->addRow("Estabelecimento", edEstabRazaoSocial);
    ft->addRow("CNPJ Estabelecimento", edEstabCNPJ);
    h->addWidget(tef);

    auto* impressora = new QGroupBox("Impressora", pagina);
    auto* fi = new QFormLayout(impressora);
    cbxModelo = Combo(impressora, "cbxModelo");
    for (int i = 0; i < kModelosPosPrinter; ++i)
        cbxModelo->addItem(Q(ModeloPosPrinterNome(static_cast<TOvraPosPrinterModelo>(i))));
    cbxPorta = Combo(impressora, "cbxPorta");
    // The port box is editable so that a port the search did not find can be typed. Its setting is
    // stored as text.
    cbxPorta->setEditable(true);
    cbxPagCodigo = Combo(impressora, "cbxPagCodigo");
    for (int i = 0; i < kPaginasCodigo; ++i)
        cbxPagCodigo->addItem(Q(PaginaCodigoNome(static_cast<TOvraPosPaginaCodigo>(i))));
    seColunas = Numero(impressora, "seColunas", 1, 999);
    seEspLinhas = Numero(impressora, "seEspLinhas", 0, 255);
    seLinhasPular = Numero(impressora, "seLinhasPular", 0, 255);
    fi->addRow("Modelo", cbxModelo);
    fi->addRow("Porta", cbxPorta);
    fi->addRow("Página de Código", cbxPagCodigo);
    fi->addRow("Colunas", seColunas);
    fi->addRow("Espaços", seEspLinhas);
    fi->addRow("Linhas Pular", seLinhasPular);
    auto* salvar = new QPushButton("Salvar Parâmetros", impressora);
    salvar->setObjectName("btSalvarParametros");
    // Each of these buttons first copies the controls into Config, so the core acts on what is on
    // screen rather than on what was last saved.
    connect(salvar, &QPushButton::clicked, this, [this] {
        Guardar([this] {
            ControlesParaConfig();
            fNucleo->GravarConfiguracao();
        });
    });
    auto* ler = new QPushButton("Ler Parâmetros", impressora);
    ler->setObjectName("btLerParametros");
    // Reading copies the controls in, reloads the file, then shows the loaded values back on the
    // controls.
    connect(ler, &QPushButton::clicked, this, [this] {
        Guardar([this] {
            ControlesParaConfig();
            fNucleo->LerConfiguracao();
            ConfigParaControles();
        });
    });
    auto* testarTEF = new QPushButton("Testar TEF", impressora);
    testarTEF->setObjectName("btTestarTEF");
    connect(testarTEF, &QPushButton::clicked, this, [this] {
        Guardar([this] {
            ControlesParaConfig();
            fNucleo->Testes().TestarTEF();
        });
    });
    auto* testar = new QPushButton("Testar", impressora);
    testar->setObjectName("btTestarPosPrinter");
    connect(testar, &QPushButton::clicked, this, [this] {
        Guardar([this] {
            ControlesParaConfig();
            fNucleo->Testes().TestarPosPrinter();
        });
    });
    auto* procurar = new QPushButton("Procurar Portas", impressora);
    procurar->setObjectName("btProcuraImpressoras");
    connect(procurar, &QPushButton::clicked, this, [this] { Guardar([this] { ProcurarPortas(); }); });
    auto* serial = new QPushButton("Serial...", impressora);
    serial->setObjectName("btSerial");
    connect(serial, &QPushButton::clicked, this, [this] { Guardar([this] { AbrirSerial(); }); });
    // Opens the log file named in edLog, with the path resolved by the core, using the desktop's
    // default handler.
    auto* arqLog = new QPushButton("...", tef);
    arqLog->setObjectName("sbArqLog");
    connect(arqLog, &QPushButton::clicked, this, [this] { Guardar([this] { AbrirArquivoLog(); }); });
    ft->addRow("Arq.Log:", arqLog);
    auto* portas = new QHBoxLayout;
    portas->addWidget(serial);
    portas->addWidget(procurar);
    fi->addRow(portas);
    fi->addRow(testar);
    fi->addRow(salvar);
    fi->addRow(ler);
    fi->addRow(testarTEF);
    h->addWidget(impressora);
    return pagina;
}

// Holds the sale banner, which takes the spare width, the operation number, the page switch and
// the log clear. Its size comes from Dispor, not from a layout in the right-hand panel.
QWidget* TfrmTefConfig::CriarBarraStatus() {
    auto* barra = new QWidget(fDireita);
    barra->setObjectName("pStatus");
    barra->setAutoFillBackground(true);
    QPalette p = barra->palette();
    p.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::WindowText, Qt::white);
    barra->setPalette(p);
    auto* h = new QHBoxLayout(barra);
    h->setContentsMargins(8, 2, 8, 2);
    fStatusVenda = new QLabel(barra);
    fStatusVenda->setObjectName("lStatus");
    QFont f = fStatusVenda->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 8);
    fStatusVenda->setFont(f);
    fNumOperacao = new QLabel(barra);
    fNumOperacao->setObjectName("lNumOperacao");
    QFont fn = fNumOperacao->font();
    fn.setBold(true);
    fn.setPointSize(fn.pointSize() + 4);
    fNumOperacao->setFont(fn);
    fTrocarPagina = new QPushButton("Config / Testes", barra);
    fTrocarPagina->setObjectName("btMudarPagina");
    // IconePagina(false) is the operation's icon, the page this button leads to from the
    // configuration page.
    fTrocarPagina->setIcon(IconePagina(false));
    connect(fTrocarPagina, &QPushButton::clicked, this, [this] { Guardar([this] { TrocarPagina(); }); });
    auto* limparLog = new QPushButton("Limpar Log", barra);
    limparLog->setObjectName("btLimparLog");
    // Runs directly, without Guardar.
    connect(limparLog, &QPushButton::clicked, this, [this] { fLog->clear(); });
    h->addWidget(fStatusVenda, 1);
    h->addWidget(fNumOperacao);
    h->addWidget(fTrocarPagina);
    h->addWidget(limparLog);
    return barra;
}

// Amount box: each user edit (textEdited, not a setText by code) goes to the core's DigitarValor
// for the field. The core's formatted text replaces the box's text, and the cursor goes to the
// end. The comparison skips setText when nothing changed.
QLineEdit* TfrmTefConfig::CaixaValor(QWidget* pai, const char* nome, TCampoValor campo) {
    QLineEdit* e = Texto(pai, nome);
    e->setText("0,00");
    ConfigurarCaixaValor(e);
    connect(e, &QLineEdit::textEdited, this, [this, e, campo](const QString& texto) {
        Guardar([&] {
            const QString mostrado = Q(fNucleo->Demonstracao().DigitarValor(campo, texto.toStdString()));
            if (e->text() != mostrado)
                e->setText(mostrado);
            e->setCursorPosition(static_cast<int>(mostrado.size()));
        });
    });
    return e;
}

// The values group holds six labelled boxes, action buttons and print options, and below it is the
// payments group with a seven-column read-only grid. Values, payments, Pagamentos and
// Administrativo start disabled, and ExibirStatusVenda enables them from the sale state.
QWidget* TfrmTefConfig::CriarPaginaOperacao() {
    auto* pagina = new QWidget;
    pagina->setObjectName("tsOperacao");
    auto* v = new QVBoxLayout(pagina);

    auto* valores = new QGroupBox("Valores da Operação", pagina);
    valores->setObjectName("gbValores");
    fValores = valores;
    auto* g = new QGridLayout(valores);
    edValorInicial = CaixaValor(valores, "edValorInicial", TCampoValor::ValorInicial);
    edDesconto = CaixaValor(valores, "edDesconto", TCampoValor::Desconto);
    edAcrescimo = CaixaValor(valores, "edAcrescimo", TCampoValor::Acrescimo);
    edTotalOperacao = Texto(valores, "edTotalOperacao");
    edTotalPago = Texto(valores, "edTotalPago");
    edTroco = Texto(valores, "edTroco");
    // The totals are read-only and only ExibirTotaisVenda sets them.
    for (QLineEdit* e : {edTotalOperacao, edTotalPago, edTroco}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        e->setText("0.00");
    }
    const char* rotulos[] = {"Valor Inicial",  "Desconto",   "Acréscimo",
                             "Total Operação", "Total Pago", "Troco"};
    QLineEdit* caixas[] = {edValorInicial, edDesconto, edAcrescimo, edTotalOperacao, edTotalPago, edTroco};
    // rotulos and caixas are parallel arrays: index i puts its label in row 0 and its box in row
    // 1, both in column i.
    for (int i = 0; i < 6; ++i) {
        g->addWidget(new QLabel(rotulos[i], valores), 0, i);
        g->addWidget(caixas[i], 1, i);
    }
    btPagamentos = new QPushButton("Pagamentos", valores);
    btPagamentos->setObjectName("btPagamentos");
    // keyPressEvent presses this default button on an Enter that no control took.
    btPagamentos->setDefault(true);
    btPagamentos->setEnabled(false);
    btAdministrativo = new QPushButton("Administrativo", valores);
    btAdministrativo->setObjectName("btAdministrativo");
    btAdministrativo->setEnabled(false);
    btSolicitaCPF = new QPushButton("Solicita CPF", valores);
    btSolicitaCPF->setObjectName("btSolicitaCPF");
    auto* msgPinPad = new QPushButton("Msg PinPad", valores);
    msgPinPad->setObjectName("btMsgPinPad");
    cbSimularErroNoDoctoFiscal = Marca(valores, "cbSimularErroNoDoctoFiscal", "Simular Erro Docto Fiscal");
    cbEnviarImpressora = Marca(valores, "cbEnviarImpressora", "Enviar Impressora");
    cbEnviarImpressora->setChecked(true);
    // Both follow the printer, which is active only once the operation page is open.
    cbEnviarImpressora->setEnabled(false);
    btImprimir = new QPushButton("Imprimir", valores);
    btImprimir->setObjectName("btImprimir");
    btImprimir->setEnabled(false);
    auto* limpar = new QPushButton("Limpar", valores);
    limpar->setObjectName("btLimparImpressao");
    g->addWidget(btPagamentos, 2, 0);
    g->addWidget(btAdministrativo, 2, 1);
    g->addWidget(btSolicitaCPF, 2, 2);
    g->addWidget(msgPinPad, 2, 3);
    g->addWidget(cbSimularErroNoDoctoFiscal, 3, 0, 1, 2);
    g->addWidget(cbEnviarImpressora, 3, 2, 1, 2);
    g->addWidget(btImprimir, 3, 4);
    g->addWidget(limpar, 3, 5);
    v->addWidget(valores);

    auto* pagamentos = new QGroupBox("Pagamentos", pagina);
    pagamentos->setObjectName("gbPagamentos");
    fGrupoPagamentos = pagamentos;
    auto* gp = new QVBoxLayout(pagamentos);
    // Seven columns, matching the seven entries that ExibirPagamentos copies from each row.
    sgPagamentos = new QTableWidget(0, 7, pagamentos);
    sgPagamentos->setObjectName("sgPagamentos");
    sgPagamentos->setHorizontalHeaderLabels(
        {"Item", "Forma de Pagamento", "Valor", "NSU", "Rede", "Status", "CNPJ Credenciadora"});
    sgPagamentos->verticalHeader()->hide();
    sgPagamentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgPagamentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgPagamentos->setSelectionMode(QAbstractItemView::SingleSelection);
    // The column widths sum to 745.
    const int larguras[] = {35, 150, 100, 110, 110, 100, 140};
    for (int i = 0; i < 7; ++i)
        sgPagamentos->setColumnWidth(i, larguras[i]);
    gp->addWidget(sgPagamentos, 1);
    auto* botoes = new QHBoxLayout;
    auto* incluir = new QPushButton("Incluir", pagamentos);
    incluir->setObjectName("btIncluirPagamento");
    auto* excluir = new QPushButton("Excluir", pagamentos);
    excluir->setObjectName("btExcluirPagamento");
    botoes->addWidget(incluir);
    botoes->addWidget(excluir);
    botoes->addStretch();
    gp->addLayout(botoes);
    pagamentos->setEnabled(false);
    v->addWidget(pagamentos, 1);

    connect(btPagamentos, &QPushButton::clicked, this,
            [this] { Guardar([this] { fNucleo->Demonstracao().ClicarPagamentos(); }); });
    connect(incluir, &QPushButton::clicked, this,
            [this] { Guardar([this] { fNucleo->Demonstracao().ClicarIncluir(); }); });
    // The first payment row (currentRow 0) is sent to the core as 1; with no row selected,
    // currentRow −1 becomes 0.
    connect(excluir, &QPushButton::clicked, this, [this] {
        // The grid's header is the core's row 0; no current row reads as the header.
        Guardar([this] { fNucleo->Demonstracao().ClicarExcluir(sgPagamentos->currentRow() + 1); });
    });
    connect(btAdministrativo, &QPushButton::clicked, this,
            [this] { Guardar([this] { fNucleo->Demonstracao().ClicarAdministrativo(); }); });
    connect(btSolicitaCPF, &QPushButton::clicked, this,
            [this] { Guardar([this] { fNucleo->Testes().SolicitarCPF(); }); });
    connect(msgPinPad, &QPushButton::clicked, this,
            [this] { Guardar([this] { fNucleo->Testes().MensagemPinPad(); }); });
    connect(btImprimir, &QPushButton::clicked, this, [this] {
        Guardar([this] { fNucleo->Testes().ImprimirSaida(fImpressao->toPlainText().toStdString()); });
    });
    // Runs directly, without Guardar.
    connect(limpar, &QPushButton::clicked, this, [this] { fNucleo->Impressao().LimparImpressao(); });
    // The check box writes the core's flag directly, and ExibirSimularErroDoctoFiscal sets the box
    // back from the core.
    connect(cbSimularErroNoDoctoFiscal, &QCheckBox::toggled, this,
            [this](bool b) { fNucleo->Demonstracao().SimularErroDoctoFiscal = b; });
    return pagina;
}

QIcon TfrmTefConfig::IconePagina(bool configuracao) const {
    // The pictures of the page the button leads to: the settings' list, or the operation's start.
    return style()->standardIcon(configuracao ? QStyle::SP_FileDialogDetailedView : QStyle::SP_MediaPlay);
}

// Leaving configuration (index 0) commits the controls and enters TEF operation in the core. It
// enables printing controls only when the core's printer is active, checking Enviar Impressora if
// so, and then sets the sale free. Leaving operation tells the core to return to configuration,
// and the button then reads "Operação TEF".
void TfrmTefConfig::TrocarPagina() {
    if (fPaginas->currentIndex() == 0) {
        ControlesParaConfig();
        fNucleo->Demonstracao().IrParaOperacaoTEF();
        fTrocarPagina->setText("Configuração");
        fTrocarPagina->setIcon(IconePagina(true));
        fPaginas->setCurrentIndex(1);
        const bool ativa = fNucleo->OvraPosPrinter1.Ativo();
        btImprimir->setEnabled(ativa);
        cbEnviarImpressora->setEnabled(ativa);
        if (ativa)
            cbEnviarImpressora->setChecked(true);
        fNucleo->Demonstracao().SetStatusVenda(stsLivre);
    } else {
        fNucleo->Demonstracao().IrParaConfiguracao();
        fTrocarPagina->setText("Operação TEF");
        fTrocarPagina->setIcon(IconePagina(false));
        fPaginas->setCurrentIndex(0);
    }
}

// Rebuilds the list from the core's search, then restores the earlier text. On an editable combo
// box that text stays even when it is not in the new list.
void TfrmTefConfig::ProcurarPortas() {
    const QString atual = cbxPorta->currentText();
    cbxPorta->clear();
    for (const auto& porta : fNucleo->Testes().AcharPortasImpressora()) {
        cbxPorta->addItem(Q(porta.Porta));
        // Where it is (the device node, the USB interface path, the Bluetooth address), on hover.
        if (!porta.Descricao.empty())
            cbxPorta->setItemData(cbxPorta->count() - 1, Q(porta.Descricao), Qt::ToolTipRole);
    }
    cbxPorta->setCurrentText(atual);
}

// Seeds the serial dialog from the printer device's port and parameters and from the port box's
// text; the dialog runs its actions through Guardar. Only on OK are the port text and the
// parameter string copied back.
void TfrmTefConfig::AbrirSerial() {
    fNucleo->AdicionarLinhaLog("- btSerialClick");
    TfrConfiguraSerial dialogo([this](const std::function<void()>& f) { Guardar(f); }, this);
    auto& device = fNucleo->OvraPosPrinter1.Device();
    dialogo.Device.SetPorta(device.Porta());
    dialogo.SetPortaTexto(cbxPorta->currentText());
    dialogo.Device.SetParamsString(device.ParamsString());
    if (dialogo.exec() != QDialog::Accepted)
        return;
    cbxPorta->setCurrentText(dialogo.PortaTexto());
    device.SetParamsString(dialogo.Device.ParamsString());
}

void TfrmTefConfig::AbrirArquivoLog() {
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(Q(fNucleo->Testes().CaminhoArquivoLog(edLog->text().toStdString()))));
}

// A name missing from the window throws logic_error, so renaming a control without updating
// AjustesConfiguracao fails in ConfigParaControles, already in the constructor.
QWidget* TfrmTefConfig::ControleDoAjuste(const TAjusteConfiguracao& ajuste) const {
    auto* controle = findChild<QWidget*>(ajuste.Controle);
    if (controle == nullptr)
        throw std::logic_error(std::string("Controle ") + ajuste.Controle + " não existe na janela");
    return controle;
}

// Settings without a control are skipped. Combo boxes take text or index according to Forma, line
// edits take Texto, check boxes Logico and spin boxes Inteiro. A control of any other type is left
// untouched.
void TfrmTefConfig::ConfigParaControles() {
    const TQuendoConfiguracao& c = fNucleo->Config;
    for (const TAjusteConfiguracao& a : AjustesConfiguracao()) {
        if (a.Controle == nullptr)
            continue;
        QWidget* controle = ControleDoAjuste(a);
        if (auto* combo = qobject_cast<QComboBox*>(controle)) {
            // A port is typed or picked: the combo box holds its text; other lists, a position.
            if (a.Forma == TFormaAjuste::Texto)
                combo->setCurrentText(Q(c.*a.Texto));
            else
                combo->setCurrentIndex(c.*a.Inteiro);
        } else if (auto* texto = qobject_cast<QLineEdit*>(controle)) {
            texto->setText(Q(c.*a.Texto));
        } else if (auto* marca = qobject_cast<QCheckBox*>(controle)) {
            marca->setChecked(c.*a.Logico);
        } else if (auto* numero = qobject_cast<QSpinBox*>(controle)) {
            numero->setValue(c.*a.Inteiro);
        }
    }
}

// Mirror of ConfigParaControles, writing the same members back, so both branch lists must stay in
// step.
void TfrmTefConfig::ControlesParaConfig() {
    TQuendoConfiguracao& c = fNucleo->Config;
    for (const TAjusteConfiguracao& a : AjustesConfiguracao()) {
        if (a.Controle == nullptr)
            continue;
        QWidget* controle = ControleDoAjuste(a);
        if (auto* combo = qobject_cast<QComboBox*>(controle)) {
            if (a.Forma == TFormaAjuste::Texto)
                c.*a.Texto = combo->currentText().toStdString();
            else
                c.*a.Inteiro = combo->currentIndex();
        } else if (auto* texto = qobject_cast<QLineEdit*>(controle)) {
            c.*a.Texto = texto->text().toStdString();
        } else if (auto* marca = qobject_cast<QCheckBox*>(controle)) {
            c.*a.Logico = marca->isChecked();
        } else if (auto* numero = qobject_cast<QSpinBox*>(controle)) {
            c.*a.Inteiro = numero->value();
        }
    }
}

// All user actions pass through the core's Guardado, so fNucleo must already exist.
void TfrmTefConfig::Guardar(const std::function<void()>& f) {
    fNucleo->Guardado(f);
}

// Positioning and AoMostrar happen only on the first show; later shows skip them.
void TfrmTefConfig::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (fMostrada)
        return;
    fMostrada = true;
    Posicionar();
    // The show step may open a trace box: it runs once the window is on screen, not inside the
    // show event.
    QTimer::singleShot(0, this, [this] { Guardar([this] { AoMostrar(); }); });
}

// Frame thickness on each side, taken as the difference between frameGeometry and geometry.
QMargins TfrmTefConfig::Moldura() const {
    const QRect moldura = frameGeometry(), janela = geometry();
    return {janela.left() - moldura.left(), janela.top() - moldura.top(), moldura.right() - janela.right(),
            moldura.bottom() - janela.bottom()};
}

// Centres the framed window in the screen's available area. A framed window wider than that area
// would get a left edge below the screen's, so it is clamped to the screen's edge.
void TfrmTefConfig::Posicionar() {
    if (screen() == nullptr)
        return;
    const QRect tela = screen()->availableGeometry();
    QRect moldura(QPoint(), size().grownBy(Moldura()));
    moldura.moveCenter(tela.center());
    // A window larger than the screen keeps its title bar and left edge on it.
    move(std::max(moldura.left(), tela.left()), std::max(moldura.top(), tela.top()));
}

// Positions are fixed geometry, not layouts: the left column is at 8, 326 wide and 611 − 15 = 596
// high. In the wide window the preview gets what is left after the pages and two margins, capped
// at its design width. At width 1300 that is 1300 − 345 − 813 − 16 = 126, below 160, so the
// preview hides and the pages get 1300 − 345 − 8 = 947.
void TfrmTefConfig::Dispor() {
    const int altura = height() - kMargem - kMargemInferior;
    fEsquerda->setGeometry(kMargem, kMargem, 326, altura);
    int x = kXSegundaColuna;
    int largura = kLarguraPaginas;
    if (fLarga) {
        const int preview = std::min(kLarguraColunaPreview, width() - x - kLarguraPaginas - 2 * kMargem);
        fColunaPreview->setVisible(preview >= kLarguraMinimaPreview);
        if (preview >= kLarguraMinimaPreview) {
            fColunaPreview->setGeometry(x, kMargem, preview, altura);
            x += preview + kMargem;
        }
        largura = width() - x - kMargem;
    }
    // Outside the narrow window the pages are still laid out: the action modes keep them there.
    fDireita->setGeometry(x, kMargem, largura, altura);
    // The status bar fills the top 40 of the right panel, and the pages fill the rest from 44
    // down.
    fBarraStatus->setGeometry(0, 0, largura, kAlturaBarra - 4);
    fPaginas->setGeometry(0, kAlturaBarra, largura, altura - kAlturaBarra);
}

// Lays out again on every resize, including the operator's resizing in config mode.
void TfrmTefConfig::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Dispor();
}

// Config mode widens the window and shows the configuration page. An action mode hides the status
// bar, starts the timer for the core's action and shows the pages. Any other mode hides the status
// bar and pages, leaving only the narrow left column.
void TfrmTefConfig::AoMostrar() {
    const std::string& modo = fNucleo->ModoExecucao();
    fNucleo->ExibirRastro("Modo de execução: " + modo);
    if (fNucleo->ModoConfig()) {
        fLarga = true;
        // As wide as the design asks where the screen has room, else as the screen allows; the
        // operator may resize it.
        setMinimumSize(kLarguraMinimaLarga, kAltura);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const QMargins moldura = Moldura();
        // The screen's available width minus the frame, or the design width when there is no
        // screen. With a 1280-wide screen the window gets 1280 less the frame, as long as that is
        // at least 1166.
        const int cabe = screen() != nullptr
                             ? screen()->availableGeometry().width() - moldura.left() - moldura.right()
                             : kLarguraLarga;
        resize(std::clamp(cabe, kLarguraMinimaLarga, kLarguraLarga), kAltura);
        Dispor();
        fDireita->show();
        fPaginas->setCurrentIndex(0);
        // Placed again at its final size: centred at the narrow width, it would run off the screen.
        Posicionar();
        // Errors from start-up are reported only after the window is sized and placed.
        fNucleo->Acoes().AvisarErroInicio();
        return;
    }
    fBarraStatus->hide();
    if (!fNucleo->ModoAcao()) {
        fPaginas->hide();
        return;
    }
    fTimer->start();
    fCaptionImpressao->setText("Status");
    // In "ativar" mode the print-out area stays hidden, and OcultarQRCode keeps it hidden.
    if (modo == "ativar")
        fImpressao->hide();
    fPaginas->show();
}

void TfrmTefConfig::closeEvent(QCloseEvent* e) {
    // Never quit in the middle of a TEF call: the close becomes a cancel request for the running wait.
    if (fNucleo->EmOperacaoTEF()) {
        e->ignore();
        // The core is asked to close; the window itself stays open here.
        Guardar([this] { fNucleo->PedirFechamento(); });
        return;
    }
    QWidget::closeEvent(e);
}

void TfrmTefConfig::keyPressEvent(QKeyEvent* e) {
    // "Pagamentos" is the operation page's default button: an Enter no control took presses it, as
    // a dialog's default button would be.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && fPaginas->currentIndex() == 1 && btPagamentos->isVisible() && btPagamentos->isEnabled()) {
        e->accept();
        btPagamentos->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

// The core calls this to append one line to the log.
void TfrmTefConfig::AdicionarLinhaLog(const std::string& linha) {
    fLog->appendPlainText(Q(linha));
}

// The first print hides the log to give the print-out room. The cursor is moved to the end before
// inserting, so text is appended even if the user clicked inside the box.
void TfrmTefConfig::ExibirImpressao(const std::string& texto) {
    if (fLog->isVisible())
        fLog->hide();
    fCaptionImpressao->setText("Saída de Impressão");
    fImpressao->moveCursor(QTextCursor::End);
    fImpressao->insertPlainText(Q(texto));
    // The latest print is the one to see.
    fImpressao->ensureCursorVisible();
}

// Each panel shows only with non-blank text, and the area shows when either panel does. isHidden
// is used rather than isVisible, so the result does not depend on whether the area itself is
// currently shown.
void TfrmTefConfig::ExibirMensagens(const std::string& operador, const std::string& cliente) {
    fMsgOperador->setText(Q(operador));
    fMsgCliente->setText(Q(cliente));
    fPainelOperador->setVisible(!fMsgOperador->text().trimmed().isEmpty());
    fPainelCliente->setVisible(!fMsgCliente->text().trimmed().isEmpty());
    fAreaMensagens->setVisible(!fPainelOperador->isHidden() || !fPainelCliente->isHidden());
}

// Draws one pixel per module, black for dark, then scales up by a whole factor without smoothing.
// A 25-module code gets 270 / 25 = 10, so 250 by 250; a code wider than 270 modules keeps factor
// 1. The QR code takes the place of the PIN pad, caption and print-out.
void TfrmTefConfig::ExibirQRCode(const TMatrizQRCode& matriz) {
    fImagemQRCode = QImage(matriz.Largura, matriz.Largura, QImage::Format_RGB32);
    for (int y = 0; y < matriz.Largura; ++y)
        for (int x = 0; x < matriz.Largura; ++x)
            fImagemQRCode.setPixel(x, y, matriz.Escuro(x, y) ? 0x000000 : 0xFFFFFF);
    // Whole picture elements per module, as large as the column allows.
    const int lado = std::max(1, kLadoQRCode / matriz.Largura) * matriz.Largura;
    fQRCode->setPixmap(
        QPixmap::fromImage(fImagemQRCode.scaled(lado, lado, Qt::KeepAspectRatio, Qt::FastTransformation)));
    fPinPad->hide();
    fCaptionImpressao->hide();
    fImpressao->hide();
    fQRCode->show();
}

// Undoes ExibirQRCode. The print-out returns, except in "ativar" mode.
void TfrmTefConfig::OcultarQRCode() {
    fQRCode->hide();
    fQRCode->clear();
    fPinPad->show();
    fCaptionImpressao->show();
    if (fNucleo->ModoExecucao() != "ativar")
        fImpressao->show();
}

// Cancel kinds show "ESC - Cancelar" and the release kind shows "ESC - Liberar". Any other kind
// hides the button, which also makes Escape do nothing.
void TfrmTefConfig::AtualizarBotaoOperacao(TTipoBotaoOperacao tipo) {
    QString titulo;
    if (tipo == bopCancelarVenda || tipo == bopCancelarEsperaTEF)
        titulo = "Cancelar";
    else if (tipo == bopLiberarCaixa)
        titulo = "Liberar";
    fBotaoOperacao->setText(titulo.isEmpty() ? QString() : "ESC - " + titulo);
    fBotaoOperacao->setVisible(!titulo.isEmpty());
}

// Lets pending events, such as repaints and clicks, run while the core is busy inside a call.
void TfrmTefConfig::ProcessarMensagens() {
    QCoreApplication::processEvents();
}

void TfrmTefConfig::Fechar() {
    close();
}

// Copies the state's flags onto the groups and buttons. Solicita CPF follows Administrativo, and
// the page switch follows ColunaEsquerda.
void TfrmTefConfig::ExibirStatusVenda(const TEstadoTelaVenda& estado) {
    fStatusVenda->setText(Q(estado.Banner));
    fValores->setEnabled(estado.Valores);
    fGrupoPagamentos->setEnabled(estado.Pagamentos);
    btAdministrativo->setEnabled(estado.Administrativo);
    btSolicitaCPF->setEnabled(estado.Administrativo);
    // Leaving the sale's page mid-sale would release the TEF API under it.
    fTrocarPagina->setEnabled(estado.ColunaEsquerda);
    btPagamentos->setEnabled(estado.BotaoPagamentos);
    fNumOperacao->setVisible(estado.NumeroOperacao);
}

void TfrmTefConfig::ExibirCabecalhoVenda(const std::string& numOperacao, const std::string& valorInicial) {
    fNumOperacao->setText(Q(numOperacao));
    edValorInicial->setText(Q(valorInicial));
}

// Sets only the boxes whose text differs, leaving unchanged boxes and their cursors alone.
void TfrmTefConfig::ExibirTotaisVenda(const TTotaisTelaVenda& totais) {
    const std::pair<QLineEdit*, const std::string*> caixas[] = {{edDesconto, &totais.Desconto},
                                                                {edAcrescimo, &totais.Acrescimo},
                                                                {edTotalOperacao, &totais.TotalOperacao},
                                                                {edTotalPago, &totais.TotalPago},
                                                                {edTroco, &totais.Troco}};
    for (const auto& [caixa, texto] : caixas)
        if (caixa->text() != Q(*texto))
            caixa->setText(Q(*texto));
}

// Rebuilds the grid from scratch on each call. Every row supplies seven cells, indexed 0 to 6.
void TfrmTefConfig::ExibirPagamentos(const std::vector<TLinhaPagamento>& linhas) {
    sgPagamentos->setRowCount(0);
    for (const auto& linha : linhas) {
        const int r = sgPagamentos->rowCount();
        sgPagamentos->insertRow(r);
        for (int c = 0; c < 7; ++c)
            sgPagamentos->setItem(r, c, new QTableWidgetItem(Q(linha[static_cast<std::size_t>(c)])));
    }
}

// Clears the print-out and the preview; the log is not touched.
void TfrmTefConfig::LimparImpressao() {
    fImpressao->clear();
    fImagemPreview = QImage();
    fPreview->clear();
}

// Copies BytesPorLinha bytes per row into the one-bit image. Colour 0 is white and 1 is black, so
// a set bit draws a dark dot. The width is scaled by kLarguraPreview / kLargura80mm, so paper of
// the 80 mm width fills the preview width and narrower paper proportionally less.
void TfrmTefConfig::ExibirPreview(const preview::TOvraPreviewImagem& imagem) {
    // The preview's rows are already Qt's one-bit format: leftmost dot in the highest bit.
    fImagemPreview = QImage(imagem.Largura, imagem.Altura, QImage::Format_Mono);
    fImagemPreview.setColorTable({qRgb(0xFF, 0xFF, 0xFF), qRgb(0, 0, 0)});
    const std::size_t bytes = imagem.BytesPorLinha();
    for (int y = 0; y < imagem.Altura; ++y)
        std::copy_n(imagem.Pontos.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * bytes),
                    bytes, fImagemPreview.scanLine(y));
    // Half size, smoothed, keeps the fonts legible in the column; a 58 mm paper is drawn narrower.
    const int largura = imagem.Largura * kLarguraPreview / preview::kLargura80mm;
    fPreview->setPixmap(QPixmap::fromImage(fImagemPreview.convertToFormat(QImage::Format_Grayscale8)
                                               .scaledToWidth(largura, Qt::SmoothTransformation)));
    // The latest print is the one to see.
    QTimer::singleShot(0, fRolagemPreview, [this] {
        fRolagemPreview->verticalScrollBar()->setValue(fRolagemPreview->verticalScrollBar()->maximum());
    });
}

// Focus moves only while the operation page is showing.
void TfrmTefConfig::FocarValorInicial() {
    if (fPaginas->currentIndex() == 1)
        edValorInicial->setFocus();
}

void TfrmTefConfig::FocarPagamentos() {
    if (fPaginas->currentIndex() == 1)
        sgPagamentos->setFocus();
}

void TfrmTefConfig::ExibirSimularErroDoctoFiscal(bool marcado) {
    cbSimularErroNoDoctoFiscal->setChecked(marcado);
}

void TfrmTefConfig::ExibirEnviarImpressora(bool marcado) {
    cbEnviarImpressora->setChecked(marcado);
}
