; Created by Calvedit on 05-20-2025, 10:15:00
[General]
TestName=Geografija Evrope
QuestionCount=12
SuggestedTime=15
PassPercent=60
TestCode=GEO-01
Author=Demo
Date=05-20-2025

[Q1]
Question=Koji je glavni grad Francuske?
A1=Pariz
A2=Lion
A3=Marselj
A4=Nica
Type=0
CA=1
Picture=

[Q2]
Question=Èija je zastava prikazana na slici?
A1=Francuske
A2=Italije
A3=Irske
A4=Maðarske
Type=0
CA=2
Picture=\geografija_files\zastava_italije.gif

[Q3]
Question=Koje reke teku kroz Beograd?
A1=Sava
A2=Dunav
A3=Tisa
A4=Morava
Type=1
CA=1,2
Picture=

[Q4]
Question=Koja je najviša planina Alpa?
A1=Monblan
A2=Materhorn
A3=Triglav
A4=Cugšpice
Type=0
CA=1
Picture=

[Q5]
Question=Koje od navedenih država nemaju izlaz na more?
A1=Austrija
A2=Švajcarska
A3=Grèka
A4=Maðarska
A5=Portugalija
Type=1
CA=1,2,4
Picture=

[Q6]
Question=Èija je zastava prikazana na slici?
A1=Belgije
A2=Nemaèke
A3=Austrije
A4=Rumunije
Type=0
CA=2
Picture=\geografija_files\zastava_nemacke.bmp

[Q7]
Question=Glavni grad Norveške je:
A1=Stokholm
A2=Oslo
A3=Helsinki
A4=Kopenhagen
Type=0
CA=2
Picture=

[Q8]
Question=Koja reka protièe kroz Beè, Bratislavu i Budimpeštu?
A1=Rajna
A2=Dunav
A3=Laba
A4=Visla
Type=0
CA=2
Picture=

[Q9]
Question=Koja od navedenih ostrva pripadaju Grèkoj?
A1=Krit
A2=Korzika
A3=Rodos
A4=Sicilija
A5=Krf
Type=1
CA=1,3,5
Picture=

[Q10]
Question=Èija je zastava prikazana na slici?
A1=Francuske
A2=Holandije
A3=Rusije
A4=Srbije
Type=0
CA=1
Picture=\geografija_files\zastava_francuske.jpg

[Q11]
Question=Koje more zapljuskuje obalu Crne Gore?
A1=Jadransko
A2=Egejsko
A3=Crno
A4=Baltièko
Type=0
CA=1
Picture=

[Q12]
Question=Koji su od navedenih gradova glavni gradovi država?
A1=Ženeva
A2=Bern
A3=Milano
A4=Rim
A5=Barselona
A6=Madrid
Type=1
CA=2,4,6
Picture=


