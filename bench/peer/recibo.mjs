// The peers of the printer pipeline's benchmark: the same typical receipt (see
// bench/bench_posprinter.cpp) made into ESC/POS bytes on code page 850 (858 for receiptline, the
// same letters), 48 columns, by two popular npm packages: an encoder with a builder interface, and
// receiptline, which reads a markdown-like receipt text as our printer reads its tags.
// Usage: node recibo.mjs encoder|receiptline [seconds]   prints one line: receipts per second of
//                                                         wall-clock time and of this process's
//                                                         CPU time
//        node recibo.mjs encoder|receiptline --bytes     writes one receipt's bytes to stdout

import ReceiptPrinterEncoder from '@point-of-sale/receipt-printer-encoder';
import receiptline from 'receiptline';

const COLUNAS = 48;
const linha = (esquerda, direita) => esquerda.padEnd(COLUNAS - direita.length) + direita;
const PRODUTOS = ['Pão francês', 'Café torrado', 'Açúcar cristal', 'Leite integral', 'Manteiga com sal',
  'Queijo minas', 'Presunto fatiado', 'Pão de queijo'];
const itens = [];
for (let i = 0; i < 24; ++i) {
  const centavos = 150 + i * 137;
  const preco = 'R$ ' + Math.floor(centavos / 100) + ',' + String(centavos % 100).padStart(2, '0');
  itens.push([String(i + 1).padStart(3, '0') + ' ' + PRODUTOS[i % 8] + ' ' + (i % 3 + 1) + ' un', preco]);
}

function reciboEncoder() {
  const e = new ReceiptPrinterEncoder({ language: 'esc-pos', columns: COLUNAS, codepageMapping: 'epson' });
  e.initialize().codepage('cp850')
    .align('center').bold(true).width(2).line('PADARIA SÃO JOÃO').width(1).bold(false)
    .line('Rua das Acácias, 123 - Centro')
    .line('São Paulo - SP  CNPJ 12.345.678/0001-90')
    .align('left').rule({ style: 'double' })
    .bold(true).line(linha('DESCRIÇÃO', 'VALOR')).bold(false)
    .rule();
  for (const [descricao, preco] of itens)
    e.line(linha(descricao, preco));
  e.rule()
    .bold(true).line(linha('TOTAL', 'R$ 414,12')).bold(false)
    .rule()
    .underline(true).line(linha('Cartão de crédito', 'R$ 414,12')).underline(false)
    .line(linha('Parcelas', '1x'))
    .line(linha('Autorização', '123456'))
    .rule({ style: 'double' })
    .align('center').line('Obrigado pela preferência!').line('Volte sempre')
    .cut();
  return e.encode();
}

// receiptline's text: "|" parts a line into columns (each pulled towards its pipe), '"' is bold, '_'
// underlined, '^' double width, a line of '=' alone is the cut; the rules are written as characters,
// as the other two print them.
const simples = '\\-' + '-'.repeat(COLUNAS - 1);
const dupla = '\\=' + '='.repeat(COLUNAS - 1);
const textoReceiptline = [
  '^"PADARIA SÃO JOÃO"',
  'Rua das Acácias, 123 - Centro',
  'São Paulo - SP  CNPJ 12.345.678/0001-90',
  dupla,
  '"DESCRIÇÃO | VALOR"',
  simples,
  '{ width: * 10 }',
  ...itens.map(([descricao, preco]) => descricao + ' | ' + preco),
  '{ width: auto }',
  simples,
  '"TOTAL | R$ 414,12"',
  simples,
  '_Cartão de crédito | R$ 414,12_',
  'Parcelas | 1x',
  'Autorização | 123456',
  dupla,
  'Obrigado pela preferência!',
  'Volte sempre',
  '=',
].join('\n');
const configuracao = { cpl: COLUNAS, encoding: 'cp858', command: 'escpos', spacing: false, cutting: true };
// Each receipt is read from its text, as our printer reads its tags for each receipt.
const reciboReceiptline = () => Buffer.from(receiptline.transform(textoReceiptline, configuracao), 'latin1');

const PEERS = { encoder: reciboEncoder, receiptline: reciboReceiptline };
const nome = process.argv[2];
const recibo = PEERS[nome];
if (!recibo) {
  console.error('usage: node recibo.mjs encoder|receiptline [seconds | --bytes]');
  process.exit(2);
}
if (process.argv[3] === '--bytes') {
  process.stdout.write(recibo());
} else {
  const segundos = Number(process.argv[3] || 3);
  let bytes = recibo().length;
  for (let i = 0; i < 200; ++i) // warm the JIT before measuring
    recibo();
  let n = 0;
  const cpuInicio = process.cpuUsage();
  const inicio = process.hrtime.bigint();
  const fim = inicio + BigInt(Math.round(segundos * 1e9));
  let agora = inicio;
  while (agora < fim) {
    for (let i = 0; i < 50; ++i)
      bytes = recibo().length;
    n += 50;
    agora = process.hrtime.bigint();
  }
  const cpu = process.cpuUsage(cpuInicio); // microseconds of this process, user and system
  const porSegundo = n / (Number(agora - inicio) / 1e9);
  const porSegundoCpu = n / ((cpu.user + cpu.system) / 1e6);
  console.log(`${nome} receipts_per_second=${porSegundo.toFixed(0)} receipts_per_cpu_second=${porSegundoCpu.toFixed(0)} ` +
    `bytes_per_receipt=${bytes}`);
}
