; Created by Calvedit on 05-20-2025, 10:15:00
[General]
TestName=Osnove raèunara
QuestionCount=5
SuggestedTime=10
PassPercent=60
TestCode=RAC-01
Author=Demo
Date=05-20-2025

[Q1]
Question=Koji ureðaj je prikazan na slici?
A1=Tastatura
A2=Miš
A3=Monitor
A4=Štampaè
Type=0
CA=2
Picture=\racunari_files\mis.jpg

[Q2]
Question=Koji su od navedenih ureðaja ulazni?
A1=Tastatura
A2=Miš
A3=Monitor
A4=Skener
A5=Zvuènik
Type=1
CA=1,2,4
Picture=

[Q3]
Question=Koliko bajtova ima jedan kibibajt (KiB)?
A1=100
A2=1000
A3=1024
A4=8
Type=0
CA=3
Picture=

[Q4]
Question=Šta je od navedenog operativni sistem?
A1=Linux
A2=Windows
A3=Excel
A4=Firefox
Type=1
CA=1,2
Picture=

[Q5]
Question=Šta radi kombinacija tastera prikazana na slici?
A1=Kopira oznaèeni tekst
A2=Lepi tekst
A3=Iseca tekst
A4=Zatvara prozor
Type=0
CA=1
Picture=\racunari_files\tasteri.gif


