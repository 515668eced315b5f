; Created by Calvedit on 05-20-2025, 10:15:00
[General]
TestName=Matematika i logika
QuestionCount=20
SuggestedTime=30
PassPercent=50
TestCode=MATH-01
Author=Demo
Date=05-20-2025

[Q1]
Question=Koliko je 7 · 8?
A1=54
A2=56
A3=58
A4=64
Type=0
CA=2
Picture=

[Q2]
Question=Koliko stranica ima lik na slici?
A1=5
A2=6
A3=7
A4=8
Type=0
CA=2
Picture=\matematika_files\sestougao.gif

[Q3]
Question=Koji su od navedenih brojeva prosti?
A1=2
A2=9
A3=11
A4=15
A5=17
A6=21
Type=1
CA=1,3,5
Picture=

[Q4]
Question=Katete pravouglog trougla na slici su 3 cm i 4 cm. Kolika je hipotenuza?
A1=5 cm
A2=6 cm
A3=7 cm
A4=25 cm
Type=0
CA=1
Picture=\matematika_files\trougao.jpg

[Q5]
Question=Koliko je 15% od 200?
A1=15
A2=20
A3=30
A4=35
Type=0
CA=3
Picture=

[Q6]
Question=Koliko ivica ima kocka prikazana na slici?
A1=6
A2=8
A3=12
A4=24
Type=0
CA=3
Picture=\matematika_files\kocka.bmp

[Q7]
Question=Nastavite niz: 2, 4, 8, 16, ...
A1=18
A2=24
A3=32
A4=64
Type=0
CA=3
Picture=

[Q8]
Question=Koji su od navedenih brojeva deljivi sa 3?
A1=12
A2=25
A3=33
A4=41
A5=51
Type=1
CA=1,3,5
Picture=

[Q9]
Question=Koliko je kvadratni koren iz 81?
A1=8
A2=9
A3=18
A4=40,5
Type=0
CA=2
Picture=

[Q10]
Question=Sve maèke su životinje i neke životinje su crne. Da li iz toga sledi da su neke maèke crne?
A1=Da, to sledi
A2=Ne, to ne sledi
Type=0
CA=2
Picture=

[Q11]
Question=Zbir uglova u trouglu iznosi:
A1=90°
A2=180°
A3=270°
A4=360°
Type=0
CA=2
Picture=

[Q12]
Question=Koji su od navedenih izraza jednaki 10?
A1=2 · 5
A2=20 - 10
A3=3 + 8
A4=100 : 10
A5=5 · 5
Type=1
CA=1,2,4
Picture=

[Q13]
Question=Koliko je 1/4 + 1/4?
A1=1/8
A2=1/2
A3=2/16
A4=1/16
Type=0
CA=2
Picture=

[Q14]
Question=Ako je x + 5 = 12, koliko je x?
A1=5
A2=7
A3=12
A4=17
Type=0
CA=2
Picture=

[Q15]
Question=Koji je najmanji zajednièki sadržalac brojeva 4 i 6?
A1=2
A2=10
A3=12
A4=24
Type=0
CA=3
Picture=

[Q16]
Question=Koliko minuta ima u 2,5 sata?
A1=130
A2=150
A3=250
A4=125
Type=0
CA=2
Picture=

[Q17]
Question=Koja su od sledeæih tvrðenja taèna?
A1=Svaki kvadrat je pravougaonik
A2=Svaki pravougaonik je kvadrat
A3=Romb ima èetiri jednake stranice
A4=Trapez ima dva para paralelnih stranica
Type=1
CA=1,3
Picture=

[Q18]
Question=Pet radnika završi posao za 6 dana. Za koliko dana isti posao završi 10 radnika istog uèinka?
A1=3
A2=6
A3=12
A4=30
Type=0
CA=1
Picture=

[Q19]
Question=Koji broj nedostaje u nizu 1, 1, 2, 3, 5, 8, ...?
A1=11
A2=12
A3=13
A4=14
Type=0
CA=3
Picture=

[Q20]
Question=Koji su od navedenih brojeva parni?
A1=14
A2=27
A3=38
A4=45
A5=100
Type=1
CA=1,3,5
Picture=


