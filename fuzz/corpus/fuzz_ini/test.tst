; Created by Calvedit on 03-14-2024, 10:20:30
[General]
TestName=Kviz
QuestionCount=1
SuggestedTime=10
PassPercent=50
TestCode=K1
Author=
Date=03-14-2024

[Q1]
Question=Koliko je 2+2?
A1=3
A2=4
Type=0
CA=2
Picture=\kviz_files\a.bmp


