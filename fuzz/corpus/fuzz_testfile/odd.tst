[general]
testname="*"
TestName=Drugi
QuestionCount= 1 2.5e0
SuggestedTime=&HFFFF
PassPercent=1e999
TestCode=KOD-DUGACAK-VISE
[Q1]
Question=  "navodnici"  
A2=''
A5= "
Type=40000
CA=,,,9,2.5,&H3,8
[Q12]
Type=-1.5D0
CA=3,5
