#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the station's shipped program folder content: the Serbian language
file, the documented settings file, the demo tests with their pictures and
the logo; and three question banks (Aiken, GIFT, Moodle XML) to try calvextool import on. Text files are code page 1250 with CR LF line ends, as the station
and the editor read them. Pictures are drawn with ImageMagick's convert.

Run from anywhere: python3 content/make_content.py
"""
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SAVED = ("05-20-2025", "10:15:00")


def write_text(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp1250"))


# ---- language file ---------------------------------------------------------

LANGUAGE = [
    ("Podaci o ispitaniku", [
        (1000, "Podaci o ispitaniku"),
        (1001, "Ime i prezime"),
        (1002, "Adresa"),
        (1003, "Telefon"),
        (1004, "Šifra korisnika"),
        (1005, "E-mail"),
        (1006, "Pol"),
        (1007, "M"),
        (1008, "Ž"),
    ]),
    ("Izbor ispita (1022 dobija \" (Max n):\" kad se izabere ispit)", [
        (1020, "Izbor ispita"),
        (1021, "Ispit:"),
        (1022, "Broj pitanja"),
        (1023, "Trajanje:"),
        (1024, "minuta"),
    ]),
    ("Pitanja", [
        (1040, "Pitanje"),
        (1041, "Izaberite jedan odgovor."),
        (1042, "Izaberite jedan ili više odgovora."),
        (1043, "Pogledaj sliku"),
        (1044, "Nazad na pitanje"),
    ]),
    ("Rezultati", [
        (1060, "Rezultati ispita"),
        (1061, "Ukupno pitanja:"),
        (1062, "Odgovoreno:"),
        (1063, "Neodgovoreno:"),
        (1064, "Potrebno:"),
        (1065, "Tačno:"),
        (1066, "Netačno:"),
        (1067, "Rezultat:"),
        (1068, "Ispit je položen"),
        (1069, "Ispit nije položen"),
    ]),
    ("Dugmad (2002 i 2009 važe za više prozora)", [
        (2000, "&Da"),
        (2001, "&Ne"),
        (2002, "Odustani"),
        (2003, "Dalje >"),
        (2004, "< Nazad"),
        (2005, "Početak"),
        (2006, "< Prethodno pitanje"),
        (2007, "Sledeće pitanje >"),
        (2008, "Kraj testa"),
        (2009, "Štampa"),
        (2010, "Kraj"),
    ]),
    ("Statusna linija i poruke", [
        (3000, "Pitanja:"),
        (3001, "Trajanje:"),
        (3002, "Proteklo:"),
        (3003, "Vreme za izradu testa je isteklo."),
        (3004, "Da li zaista želite da završite test?"),
    ]),
    ("Izveštaj o rezultatima", [
        (4000, "Datum:"),
        (4001, "Šifra testa:"),
        (4002, "Ispitanik"),
        (4003, "Ispitivač"),
        (4010, "Kandidat je položio ispit."),
        (4011, "Kandidat nije položio ispit."),
        (4020, "Kandidatkinja je položila ispit."),
        (4021, "Kandidatkinja nije položila ispit."),
    ]),
    ("Rezultati razreda (calvextool results --html; ključevi 5000 do 5099, 5000 je oznaka jezika)", [
        (5000, "sr"),
        (5001, "Rezultati razreda"),
        (5002, "Završenih testova: %1"),
        (5003, "(%1 poznato samo iz zapisnika)"),
        (5010, "Testovi"),
        (5011, "Test"),
        (5012, "Ispitanika"),
        (5013, "Položilo"),
        (5014, "Prosek %"),
        (5015, "Medijana %"),
        (5016, "SD"),
        (5017, "Najniži %"),
        (5018, "Najviši %"),
        (5019, "Alfa"),
        (5020, "SGM"),
        (5021, "Broj ispitanika po opsezima od deset poena; poslednji opseg obuhvata 90 do 100."),
        (5022, "Rezultati"),
        (5025, "Pouzdanost (Kronbahov alfa, KR-20): %1; standardna greška merenja: %2 poena."),
        (5026, "Pitanja su izvučena iz baze od %1; pouzdanost nije izračunata."),
        (5027, "Pitanja su izvučena iz baze (postavljeno je %1 različitih pitanja); pouzdanost nije izračunata."),
        (5028, "Pouzdanost nije izračunata: premalo ispitanika ili pitanja, ili su svi imali isti rezultat."),
        (5029, "Pitanja nisu zabeležena (samo zapisnici); pouzdanost nije izračunata."),
        (5030, "Završenih testova sa zabeleženim pitanjima: %1."),
        (5031, "Još %1 poznato samo iz zapisnika; nisu uračunati u podatke o pitanjima."),
        (5032, "Gornja i donja trećina: po %1 ispitanika."),
        (5033, "Premalo ispitanika za trećine."),
        (5035, "Označena pitanja"),
        (5036, "Nijedno pitanje nije označeno."),
        (5037, "Manje od %1 ispitanika je dobilo %2: podaci su prikazani, bez oznaka."),
        (5038, "Pitanja"),
        (5040, "preteško"),
        (5041, "prelako"),
        (5042, "slabo razlikuje"),
        (5043, "proveriti ključ"),
        (5044, "neizabran odgovor"),
        (5045, "zavaravajuće"),
        (5050, "Pitanje"),
        (5051, "Izvučeno"),
        (5052, "Odgovoreno"),
        (5053, "Tačno"),
        (5054, "Lakoća %"),
        (5055, "Diskriminacija"),
        (5056, "Gornja-donja"),
        (5057, "Oznake"),
        (5058, "Odgovor"),
        (5059, "Izabralo"),
        (5060, "Prosečan rezultat %"),
        (5061, "tačan"),
        (5062, "Tačnim su ocenjeni različiti odgovori: ključ je menjan između polaganja."),
        (5063, "Oznaka bez odgovora od 1 do 8, nije uračunata: %1."),
        (5064, "Fajl testa: %1"),
        (5065, "Nema fajla testa sa ovim nazivom i šifrom u %1."),
        (5066, "Ovaj naziv i šifru nosi %1 fajlova testa; tekstovi su iz %2."),
        (5067, "%1: %2 nema takvo pitanje (ima ih %3)."),
        (5068, "%1: ponuđeni odgovori ili ključ u %2 razlikuju se od onih po kojima su ispitanici ocenjeni; "
               "nije prikazano."),
        (5069, "%1 je sačuvan %2, posle prvog od ovih testova (%3): tekstovi se mogu razlikovati od postavljenih."),
        (5070, "Završeni testovi"),
        (5071, "Datum"),
        (5072, "Vreme"),
        (5073, "Ime"),
        (5074, "Šifra korisnika"),
        (5075, "Tačno"),
        (5076, "Rezultat"),
        (5077, "Ishod"),
        (5078, "Minuta"),
        (5079, "položio"),
        (5080, "nije položio"),
        (5081, "Za podatke o pitanjima potrebne su tabele rezultata (results.csv): nađeni su samo zapisnici."),
        (5082, "Lakoća: procenat tačnih među onima koji su dobili pitanje. Diskriminacija: korelacija pitanja "
               "sa ostatkom testa. Gornja-donja: udeo tačnih u gornjoj trećini po rezultatu minus udeo u donjoj."),
    ]),
]


def language_file():
    lines = ["; Calvex - tekstovi stanice na srpskom jeziku (latinica, kodna strana 1250).",
             "; Ključ je broj teksta; prazan ili izostavljen tekst ostavlja ugrađeni natpis.",
             "; \"&\" ispred slova označava taster za brzi pristup.",
             "[Language]"]
    for title, keys in LANGUAGE:
        lines.append("; " + title)
        lines += ["%d=%s" % (k, v) for k, v in keys]
    lines.append("")
    write_text(os.path.join(HERE, "lng.ini"), lines)


# ---- settings file ---------------------------------------------------------

def settings_file():
    lines = [
        "; Calvex station settings. Lines starting with \";\" are comments.",
        "; Section and key names may be written in any case; values are trimmed.",
        "",
        "[General]",
        "; BackColor: background of the full-screen main window. One of",
        ";   black, navy, green, teal, maroon, purple, olive, silver, gray,",
        ";   blue, lime, aqua, red, fuchisia, yellow, white",
        "; (any case; note the spellings \"fuchisia\" and \"gray\"), or \"default\"",
        "; for the standard window colour. Any other value keeps the standard colour.",
        "BackColor=default",
        "",
        "; Password: when set, the program ends from the results window only after",
        "; this exact text (case counts) is typed in. Empty or absent: no password.",
        "; It also guards going on with, or setting aside, a test that was interrupted.",
        "; Instead of the text it may hold a salted hash of it, so whoever reads this",
        "; file does not learn the password; \"calvextool hash-password\" asks for the",
        "; password and prints the whole line, for example",
        ";   Password=pbkdf2-sha256$600000$<salt>$<hash>",
        ";Password=",
        "",
        "[Company]",
        "; Data: one line printed at the foot of the results report and its preview,",
        "; for example the name and address of the school.",
        ";Data=Škola za računare, Beograd",
        "Data=",
        "",
        "[Editor]",
        "; HomePageHost: the web server of the \"Home Page\" link in the editor's",
        "; About box, which opens the page /calvex there. A host name, optionally",
        "; with a port and http:// or https:// (https when none is given), e.g.",
        "; www.school.example or http://intranet:8080. Empty or absent:",
        "; www.example.org.",
        "HomePageHost=",
        "",
    ]
    write_text(os.path.join(HERE, "calvex.ini"), lines)


# ---- demo tests ------------------------------------------------------------

GEOGRAPHY = dict(
    file="geografija.tst", name="Geografija Evrope", time=15, pass_=60, code="GEO-01",
    author="Demo", questions=[
        ("Koji je glavni grad Francuske?", ["Pariz", "Lion", "Marselj", "Nica"], 0, "1", ""),
        ("Čija je zastava prikazana na slici?", ["Francuske", "Italije", "Irske", "Mađarske"],
         0, "2", "zastava_italije.gif"),
        ("Koje reke teku kroz Beograd?", ["Sava", "Dunav", "Tisa", "Morava"], 1, "1,2", ""),
        ("Koja je najviša planina Alpa?", ["Monblan", "Materhorn", "Triglav", "Cugšpice"],
         0, "1", ""),
        ("Koje od navedenih država nemaju izlaz na more?",
         ["Austrija", "Švajcarska", "Grčka", "Mađarska", "Portugalija"], 1, "1,2,4", ""),
        ("Čija je zastava prikazana na slici?", ["Belgije", "Nemačke", "Austrije", "Rumunije"],
         0, "2", "zastava_nemacke.bmp"),
        ("Glavni grad Norveške je:", ["Stokholm", "Oslo", "Helsinki", "Kopenhagen"], 0, "2", ""),
        ("Koja reka protiče kroz Beč, Bratislavu i Budimpeštu?",
         ["Rajna", "Dunav", "Laba", "Visla"], 0, "2", ""),
        ("Koja od navedenih ostrva pripadaju Grčkoj?",
         ["Krit", "Korzika", "Rodos", "Sicilija", "Krf"], 1, "1,3,5", ""),
        ("Čija je zastava prikazana na slici?", ["Francuske", "Holandije", "Rusije", "Srbije"],
         0, "1", "zastava_francuske.jpg"),
        ("Koje more zapljuskuje obalu Crne Gore?",
         ["Jadransko", "Egejsko", "Crno", "Baltičko"], 0, "1", ""),
        ("Koji su od navedenih gradova glavni gradovi država?",
         ["Ženeva", "Bern", "Milano", "Rim", "Barselona", "Madrid"], 1, "2,4,6", ""),
    ])

MATHS = dict(
    file="matematika.tst", name="Matematika i logika", time=30, pass_=50, code="MATH-01",
    author="Demo", questions=[
        ("Koliko je 7 · 8?", ["54", "56", "58", "64"], 0, "2", ""),
        ("Koliko stranica ima lik na slici?", ["5", "6", "7", "8"], 0, "2", "sestougao.gif"),
        ("Koji su od navedenih brojeva prosti?", ["2", "9", "11", "15", "17", "21"], 1, "1,3,5", ""),
        ("Katete pravouglog trougla na slici su 3 cm i 4 cm. Kolika je hipotenuza?",
         ["5 cm", "6 cm", "7 cm", "25 cm"], 0, "1", "trougao.jpg"),
        ("Koliko je 15% od 200?", ["15", "20", "30", "35"], 0, "3", ""),
        ("Koliko ivica ima kocka prikazana na slici?", ["6", "8", "12", "24"], 0, "3", "kocka.bmp"),
        ("Nastavite niz: 2, 4, 8, 16, ...", ["18", "24", "32", "64"], 0, "3", ""),
        ("Koji su od navedenih brojeva deljivi sa 3?", ["12", "25", "33", "41", "51"],
         1, "1,3,5", ""),
        ("Koliko je kvadratni koren iz 81?", ["8", "9", "18", "40,5"], 0, "2", ""),
        ("Sve mačke su životinje i neke životinje su crne. Da li iz toga sledi da su neke "
         "mačke crne?", ["Da, to sledi", "Ne, to ne sledi"], 0, "2", ""),
        ("Zbir uglova u trouglu iznosi:", ["90°", "180°", "270°", "360°"], 0, "2", ""),
        ("Koji su od navedenih izraza jednaki 10?", ["2 · 5", "20 - 10", "3 + 8", "100 : 10", "5 · 5"],
         1, "1,2,4", ""),
        ("Koliko je 1/4 + 1/4?", ["1/8", "1/2", "2/16", "1/16"], 0, "2", ""),
        ("Ako je x + 5 = 12, koliko je x?", ["5", "7", "12", "17"], 0, "2", ""),
        ("Koji je najmanji zajednički sadržalac brojeva 4 i 6?", ["2", "10", "12", "24"],
         0, "3", ""),
        ("Koliko minuta ima u 2,5 sata?", ["130", "150", "250", "125"], 0, "2", ""),
        ("Koja su od sledećih tvrđenja tačna?",
         ["Svaki kvadrat je pravougaonik", "Svaki pravougaonik je kvadrat",
          "Romb ima četiri jednake stranice", "Trapez ima dva para paralelnih stranica"],
         1, "1,3", ""),
        ("Pet radnika završi posao za 6 dana. Za koliko dana isti posao završi 10 radnika "
         "istog učinka?", ["3", "6", "12", "30"], 0, "1", ""),
        ("Koji broj nedostaje u nizu 1, 1, 2, 3, 5, 8, ...?", ["11", "12", "13", "14"], 0, "3", ""),
        ("Koji su od navedenih brojeva parni?", ["14", "27", "38", "45", "100"], 1, "1,3,5", ""),
    ])

COMPUTERS = dict(
    file="racunari.tst", name="Osnove računara", time=10, pass_=60, code="RAC-01",
    author="Demo", questions=[
        ("Koji uređaj je prikazan na slici?", ["Tastatura", "Miš", "Monitor", "Štampač"],
         0, "2", "mis.jpg"),
        ("Koji su od navedenih uređaja ulazni?",
         ["Tastatura", "Miš", "Monitor", "Skener", "Zvučnik"], 1, "1,2,4", ""),
        ("Koliko bajtova ima jedan kibibajt (KiB)?", ["100", "1000", "1024", "8"], 0, "3", ""),
        ("Šta je od navedenog operativni sistem?", ["Linux", "Windows", "Excel", "Firefox"],
         1, "1,2", ""),
        ("Šta radi kombinacija tastera prikazana na slici?",
         ["Kopira označeni tekst", "Lepi tekst", "Iseca tekst", "Zatvara prozor"],
         0, "1", "tasteri.gif"),
    ])


def test_file(t):
    base = t["file"].rsplit(".", 1)[0]
    lines = ["; Created by Calvedit on %s, %s" % SAVED,
             "[General]",
             "TestName=" + t["name"],
             "QuestionCount=%d" % len(t["questions"]),
             "SuggestedTime=%d" % t["time"],
             "PassPercent=%d" % t["pass_"],
             "TestCode=" + t["code"],
             "Author=" + t["author"],
             "Date=" + SAVED[0],
             ""]
    for n, (question, answers, qtype, ca, picture) in enumerate(t["questions"], 1):
        lines.append("[Q%d]" % n)
        lines.append("Question=" + question)
        lines += ["A%d=%s" % (i, a) for i, a in enumerate(answers, 1) if a.strip()]
        lines.append("Type=%d" % qtype)
        lines.append("CA=" + ca)
        lines.append("Picture=" + ("\\%s_files\\%s" % (base, picture) if picture else ""))
        lines.append("")
    lines.append("")
    write_text(os.path.join(HERE, "tests", t["file"]), lines)
    return base


# ---- question banks to import -------------------------------------------------

AIKEN = """Ko je napisao roman „Na Drini ćuprija“?
A. Ivo Andrić
B. Miloš Crnjanski
C. Meša Selimović
D. Branko Ćopić
ANSWER: A

Koje godine je počeo Prvi srpski ustanak?
A. 1789.
B. 1804.
C. 1815.
D. 1878.
ANSWER: B

Koja je najduža reka koja protiče kroz Srbiju?
A) Sava
B) Morava
C) Dunav
D) Drina
ANSWER: C

Koji pronalazač je rođen u Smiljanu?
A. Mihajlo Pupin
B. Nikola Tesla
C. Milutin Milanković
D. Đorđe Stanojević
ANSWER: B

Koliko strana sveta ima kompas?
A. Dve
B. Tri
C. Četiri
D. Šest
ANSWER: C
"""

GIFT = r"""// Priroda i društvo - banka pitanja u formatu GIFT, za uvoz alatom calvextool.
// Pitanje sa jednim tačnim odgovorom: "=" ispred tačnog, "~" ispred netačnih.
// Pitanje sa više tačnih odgovora: "~%50%" ispred svakog tačnog (težine su pozitivne).
// Pitanje tipa tačno/netačno ({T}, {F}) postaje pitanje sa odgovorima "Tačno" i "Netačno".

$CATEGORY: Priroda i društvo

::Planete::Koja je planeta najbliža Suncu? {
    =Merkur
    ~Venera #Venera je druga po redu.
    ~Zemlja
    ~Mars
}

::Sisari::Koje od navedenih životinja su sisari? {
    ~%50%Delfin
    ~%50%Slepi miš
    ~%-100%Ajkula
    ~%-100%Pingvin
}

Voda ključa na {=100 ~50 ~200} stepeni Celzijusa pri normalnom pritisku.

Koji gasovi čine najveći deo vazduha? {
    ~%50%Azot
    ~%50%Kiseonik
    ~%-100%Vodonik
    ~%-100%Helijum
}

Razmera karte 1\:100 000 znači da 1 cm na karti iznosi {=1 km ~100 m ~10 km} u prirodi.

::Tačno ili netačno::Mesec je zvezda. {F}
"""


MOODLE_XML = """<?xml version="1.0" encoding="UTF-8"?>
<!-- Fizika - banka pitanja u formatu Moodle XML, za uvoz alatom calvextool. -->
<quiz>
  <question type="category">
    <category><text>$course$/Fizika</text></category>
  </question>
  <question type="multichoice">
    <name><text>Mnogougao</text></name>
    <questiontext format="html">
      <text><![CDATA[<p>Koliko <b>stranica</b> ima mnogougao na slici?</p><p><img src="@@PLUGINFILE@@/sestougao.gif" alt="mnogougao"></p>]]></text>
      <file name="sestougao.gif" path="/" encoding="base64">@PICTURE@</file>
    </questiontext>
    <single>true</single>
    <answer fraction="0" format="html"><text>pet</text><feedback format="html"><text></text></feedback></answer>
    <answer fraction="100" format="html"><text>šest</text><feedback format="html"><text>Tačno.</text></feedback></answer>
    <answer fraction="0" format="html"><text>osam</text><feedback format="html"><text></text></feedback></answer>
  </question>
  <question type="multichoice">
    <name><text>Jedinice</text></name>
    <questiontext format="html"><text>Koje su od navedenih osnovne jedinice SI sistema?</text></questiontext>
    <single>false</single>
    <answer fraction="50" format="html"><text>metar</text></answer>
    <answer fraction="50" format="html"><text>kilogram</text></answer>
    <answer fraction="-100" format="html"><text>njutn</text></answer>
    <answer fraction="-100" format="html"><text>džul</text></answer>
  </question>
  <question type="truefalse">
    <name><text>Zvuk</text></name>
    <questiontext format="moodle_auto_format"><text>Zvuk se prostire kroz vakuum.</text></questiontext>
    <answer fraction="0" format="moodle_auto_format"><text>true</text></answer>
    <answer fraction="100" format="moodle_auto_format"><text>false</text></answer>
  </question>
  <question type="multichoice">
    <name><text>Brzina</text></name>
    <questiontext format="html"><text>Kolika je brzina svetlosti u vakuumu (približno)?</text></questiontext>
    <single>true</single>
    <answer fraction="100" format="html"><text>300 000 km/s</text></answer>
    <answer fraction="50" format="html"><text>30 000 km/s</text></answer>
    <answer fraction="0" format="html"><text>340 m/s</text></answer>
  </question>
  <question type="essay">
    <name><text>Esej</text></name>
    <questiontext format="html"><text>Objasnite razliku između mase i težine.</text></questiontext>
  </question>
</quiz>
"""


def embedded_picture():
    """The demo test's hexagon (drawn by pictures() below), as the Moodle XML bank embeds it."""
    import base64
    with open(os.path.join(HERE, "tests", "matematika_files", "sestougao.gif"), "rb") as f:
        return base64.b64encode(f.read()).decode("ascii")


def question_banks():
    folder = os.path.join(HERE, "import")
    os.makedirs(folder, exist_ok=True)
    xml = MOODLE_XML.replace("@PICTURE@", embedded_picture())
    for name, text in (("istorija-aiken.txt", AIKEN), ("priroda.gift", GIFT), ("fizika.xml", xml)):
        with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


# ---- pictures --------------------------------------------------------------

def convert(out, *args):
    os.makedirs(os.path.dirname(out), exist_ok=True)
    fmt = {".bmp": "BMP3:", ".gif": "GIF:", ".jpg": "JPEG:"}[os.path.splitext(out)[1]]
    extra = ["-type", "Palette", "-colors", "64"] if fmt != "JPEG:" else ["-quality", "85"]
    if fmt == "BMP3:":
        extra += ["-compress", "None"]  # plain BMP, readable by any viewer
    subprocess.run(["convert", *args, *extra, "-strip", fmt + out], check=True)


def pictures():
    geo = os.path.join(HERE, "tests", "geografija_files")
    convert(os.path.join(geo, "zastava_italije.gif"), "-size", "240x160", "xc:white",
            "-fill", "#009246", "-draw", "rectangle 0,0 79,159",
            "-fill", "#CE2B37", "-draw", "rectangle 160,0 239,159",
            "-stroke", "gray60", "-fill", "none", "-draw", "rectangle 0,0 239,159")
    convert(os.path.join(geo, "zastava_nemacke.bmp"), "-size", "240x144", "xc:black",
            "-fill", "#DD0000", "-draw", "rectangle 0,48 239,95",
            "-fill", "#FFCE00", "-draw", "rectangle 0,96 239,143")
    convert(os.path.join(geo, "zastava_francuske.jpg"), "-size", "240x160", "xc:white",
            "-fill", "#002395", "-draw", "rectangle 0,0 79,159",
            "-fill", "#ED2939", "-draw", "rectangle 160,0 239,159",
            "-stroke", "gray60", "-fill", "none", "-draw", "rectangle 0,0 239,159")

    mat = os.path.join(HERE, "tests", "matematika_files")
    convert(os.path.join(mat, "sestougao.gif"), "-size", "220x200", "xc:white",
            "-stroke", "navy", "-strokewidth", "3", "-fill", "#BFD7FF",
            "-draw", "polygon 60,20 160,20 210,100 160,180 60,180 10,100")
    convert(os.path.join(mat, "trougao.jpg"), "-size", "260x200", "xc:white",
            "-stroke", "black", "-strokewidth", "3", "-fill", "#FFF2B3",
            "-draw", "polygon 60,170 240,170 60,35",
            "-strokewidth", "2", "-fill", "none", "-draw", "rectangle 60,150 80,170",
            "-stroke", "none", "-fill", "black", "-font", FONT, "-pointsize", "18",
            "-annotate", "+130+192", "4 cm", "-annotate", "+5+110", "3 cm",
            "-annotate", "+160+95", "?")
    convert(os.path.join(mat, "kocka.bmp"), "-size", "200x200", "xc:white",
            "-stroke", "#804000", "-strokewidth", "3", "-fill", "#F0D0A0",
            "-draw", "polygon 30,70 130,70 130,170 30,170",
            "-fill", "#E0B070", "-draw", "polygon 30,70 80,25 180,25 130,70",
            "-fill", "#C09050", "-draw", "polygon 130,70 180,25 180,125 130,170")

    rac = os.path.join(HERE, "tests", "racunari_files")
    convert(os.path.join(rac, "mis.jpg"), "-size", "200x240", "xc:white",
            "-stroke", "#303030", "-strokewidth", "3", "-fill", "#D8D8E0",
            "-draw", "roundrectangle 50,40 150,220 50,50",
            "-draw", "line 100,40 100,110", "-draw", "line 50,110 150,110",
            "-fill", "#606070", "-draw", "roundrectangle 94,60 106,90 6,6",
            "-fill", "none", "-draw", "bezier 100,40 100,20 130,15 140,0")
    convert(os.path.join(rac, "tasteri.gif"), "-size", "300x120", "xc:white",
            "-stroke", "#404040", "-strokewidth", "2", "-fill", "#EEEEEE",
            "-draw", "roundrectangle 20,25 120,95 10,10",
            "-draw", "roundrectangle 190,25 260,95 10,10",
            "-stroke", "none", "-fill", "black", "-font", FONT, "-pointsize", "26",
            "-annotate", "+40+70", "Ctrl", "-annotate", "+145+70", "+",
            "-annotate", "+213+70", "C")


def logo():
    out = os.path.join(HERE, "logo.bmp")
    subprocess.run(["convert", "-size", "400x60", "gradient:#1F3C88-#3F72AF",
                    "-fill", "white", "-font", FONT, "-pointsize", "40",
                    "-gravity", "center", "-annotate", "+0+0", "Calvex",
                    "-type", "Palette", "-colors", "64", "-compress", "None", "-strip",
                    "BMP3:" + out], check=True)


if __name__ == "__main__":
    language_file()
    settings_file()
    for t in (GEOGRAPHY, MATHS, COMPUTERS):
        test_file(t)
    question_banks()
    pictures()
    logo()
